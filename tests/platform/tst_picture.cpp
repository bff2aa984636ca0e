#include "controls/TImage.h"
#include "core/Exception.h"
#include "forms/FormReader.h"
#include "forms/TApplication.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x + y) % 256));
    return image;
}

QByteArray bitmapBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

template <typename T>
void put(QByteArray& bytes, qsizetype offset, T value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// A bitmap header of 40 bytes with two palette entries, followed by `data`.
QByteArray bitmap(qint32 width, qint32 height, quint16 bitCount, quint32 compression, const QByteArray& data)
{
    QByteArray bytes(14 + 40 + 8, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put<quint32>(bytes, 2, quint32(bytes.size() + data.size()));
    put<quint32>(bytes, 10, quint32(bytes.size()));
    put<quint32>(bytes, 14, 40);
    put<qint32>(bytes, 18, width);
    put<qint32>(bytes, 22, height);
    put<quint16>(bytes, 26, 1);
    put<quint16>(bytes, 28, bitCount);
    put<quint32>(bytes, 30, compression);
    put<quint32>(bytes, 46, 2);
    put<quint32>(bytes, 58, 0x00FFFFFF);
    return bytes + data;
}

// An 8-bit run-length picture that really holds all its pixels, in runs of
// up to 255.
QByteArray runLengthBitmap(int width, int height)
{
    QByteArray data;
    for (int y = 0; y < height; ++y) {
        for (int left = width; left > 0; left -= 255) {
            data.append(char(std::min(left, 255)));
            data.append(char(y % 2));
        }
        data.append(2, '\0');
    }
    data.append('\0');
    data.append('\1');
    return bitmap(width, height, 8, 1, data);
}

} // namespace

class tst_Picture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dataIsCheckedBeforeDecoding_data();
    void dataIsCheckedBeforeDecoding();
    void dataRoundTrip();
    void fileKindFollowsTheExtension();
    void imageTakesThePictureFromItsDescription();
};

void tst_Picture::initTestCase()
{
    Application->Initialize();
}

void tst_Picture::dataIsCheckedBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QSize>("size");

    const QString notValid = u"Bitmap image is not valid"_s;
    const QByteArray full = bitmapBytes(pattern(300, 200));
    QTest::newRow("a whole bitmap") << full << QString() << QSize(300, 200);
    QTest::newRow("one byte short") << full.chopped(1) << notValid << QSize();
    // Qt would allocate 64 MB for this and show what little the file holds.
    QTest::newRow("4000 x 4000 claimed by a few bytes")
        << bitmap(4000, 4000, 24, 0, QByteArray(1000, '\x7f')) << notValid << QSize();
    QTest::newRow("a negative width") << bitmap(-5, 5, 24, 0, QByteArray(100, '\0')) << notValid << QSize();
    QTest::newRow("no rows") << bitmap(5, 0, 24, 0, QByteArray(100, '\0')) << notValid << QSize();
    QTest::newRow("run-length, whole") << runLengthBitmap(600, 400) << QString() << QSize(600, 400);
    QTest::newRow("run-length, 60000 x 60000 claimed by a few bytes")
        << bitmap(60000, 60000, 8, 1, QByteArray(1000, '\0')) << notValid << QSize();
    // 400 million pixels, every one of them in the file's 3 MB of runs.
    QTest::newRow("run-length, beyond the limit")
        << runLengthBitmap(20000, 20000) << u"Bitmap image is too large (20000 x 20000 pixels)"_s << QSize();
    QTest::newRow("not a bitmap") << "GIF89a, not a bitmap at all"_ba << notValid << QSize();
}

// A refused picture leaves the one already held in place.
void tst_Picture::dataIsCheckedBeforeDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(QSize, size);
    TPicture picture;
    picture.SetData(bitmapBytes(pattern(3, 2)));
    QString raised;
    try {
        picture.SetData(bytes);
    } catch (const EInvalidGraphic& e) {
        raised = e.Message();
    }
    QCOMPARE(raised, error);
    QCOMPARE(QSize(picture.Width(), picture.Height()), error.isEmpty() ? size : QSize(3, 2));
}

void tst_Picture::dataRoundTrip()
{
    const QImage image = pattern(31, 17);
    TPicture picture;
    int changes = 0;
    connect(&picture, &TPicture::changed, this, [&] { ++changes; });
    picture.SetData(bitmapBytes(image));
    QCOMPARE(picture.image().convertToFormat(QImage::Format_RGB32), image);
    TPicture copy;
    copy.SetData(picture.Data());
    QCOMPARE(copy.image().convertToFormat(QImage::Format_RGB32), image);
    picture.SetData({});
    QVERIFY(picture.Empty());
    QVERIFY(picture.Data().isEmpty());
    QCOMPARE(changes, 2);
}

void tst_Picture::fileKindFollowsTheExtension()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray bytes = bitmapBytes(pattern(8, 8));
    for (const QString& name : {u"a.bmp"_s, u"b.BMP"_s, u"c.png"_s}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    TPicture picture;
    picture.LoadFromFile(dir.filePath(u"a.bmp"_s));
    QCOMPARE(picture.Width(), 8);
    picture.Clear();
    picture.LoadFromFile(dir.filePath(u"b.BMP"_s));
    QCOMPARE(picture.Width(), 8);
    picture.Clear();
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, picture.LoadFromFile(dir.filePath(u"c.png"_s)));
    QVERIFY(picture.Empty());
}

namespace {

class TPictureForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TImage* Image1 MEMBER Image1)
public:
    using TForm::TForm;
    TImage* Image1 = nullptr;
};

} // namespace

// A description stores a picture as the base64 bytes of a bitmap file.
void tst_Picture::imageTakesThePictureFromItsDescription()
{
    const QImage image = pattern(40, 30);
    const QString description = uR"({"class": "TPictureForm", "name": "PictureForm", "children": [
        {"class": "TImage", "name": "Image1",
         "properties": {"AutoSize": true, "Picture": {"Data": "%1"}}}]})"_s.arg(
        QString::fromLatin1(bitmapBytes(image).toBase64()));
    TPictureForm form(nullptr);
    ReadForm(&form, description.toUtf8());
    QCOMPARE(QSize(form.Image1->Width(), form.Image1->Height()), QSize(40, 30));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
    QCOMPARE(form.Image1->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32), image);
}

QTEST_MAIN(tst_Picture)
#include "tst_picture.moc"
