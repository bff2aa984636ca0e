#include "controls/TImage.h"
#include "core/Exception.h"
#include "core/FileName.h"
#include "forms/FormReader.h"
#include "forms/TApplication.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The parts of a bitmap file that the cases vary. Masks (red, green, blue
// and alpha) make a header of 124 bytes, and a header of 40 bytes is used
// otherwise; the palette follows the header in full.
struct Bitmap {
    qint32 width = 1;
    qint32 height = 1;
    quint16 bitCount = 24;
    quint32 compression = 0;
    QList<QRgb> palette = {};
    QList<quint32> masks = {};
    QByteArray pixels = {};
    // Where the file says the pixels start; right after the palette unless
    // given.
    std::optional<quint32> offset = {};

    QByteArray bytes() const
    {
        const quint32 infoSize = masks.isEmpty() ? 40 : 124;
        QByteArray bytes(14 + infoSize + 4 * palette.size(), '\0');
        bytes[0] = 'B';
        bytes[1] = 'M';
        put<quint32>(bytes, 10, offset.value_or(quint32(bytes.size())));
        put<quint32>(bytes, 14, infoSize);
        put<qint32>(bytes, 18, width);
        put<qint32>(bytes, 22, height);
        put<quint16>(bytes, 26, 1);
        put<quint16>(bytes, 28, bitCount);
        put<quint32>(bytes, 30, compression);
        put<quint32>(bytes, 46, quint32(palette.size()));
        for (qsizetype i = 0; i < masks.size(); ++i)
            put<quint32>(bytes, 54 + 4 * i, masks.at(i));
        for (qsizetype i = 0; i < palette.size(); ++i)
            put<quint32>(bytes, 14 + infoSize + 4 * i, palette.at(i) & 0xFFFFFF);
        bytes += pixels;
        put<quint32>(bytes, 2, quint32(bytes.size()));
        return bytes;
    }
};

// A bitmap of 40 bytes of header with a palette of black and white,
// followed by `data`.
QByteArray bitmap(qint32 width, qint32 height, quint16 bitCount, quint32 compression, const QByteArray& data)
{
    return Bitmap{.width = width,
        .height = height,
        .bitCount = bitCount,
        .compression = compression,
        .palette = {0xFF000000, 0xFFFFFFFF},
        .pixels = data}
        .bytes();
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

// A picture's pixels as ARGB values, row by row from the top.
QList<QRgb> pixelsOf(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> pixels;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            pixels << argb.pixel(x, y);
    return pixels;
}

// The bytes of pixel data written as pairs of hexadecimal digits.
QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

// Loads `bytes` after memory of the decoded picture's size, at the depths a
// decoder may use, has been filled with a pattern and freed: a pixel the
// decoder leaves unwritten then shows as that pattern, not as the zeros of
// fresh memory.
QImage loadedOverUsedMemory(const QByteArray& bytes, QSize size)
{
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_Indexed8, QImage::Format_Mono})
        QImage(size, format).fill(0xA5A5A5A5u);
    TPicture picture;
    try {
        picture.SetData(bytes);
    } catch (const EInvalidGraphic& e) {
        qWarning().noquote() << e.Message();
    }
    return picture.image();
}

} // namespace

class tst_Picture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dataIsCheckedBeforeDecoding_data();
    void dataIsCheckedBeforeDecoding();
    void everyPixelIsDefined_data();
    void everyPixelIsDefined();
    void manySixteenBitPixelsDecodeAsFewDo();
    void sizeLimitHoldsAtEveryDepth_data();
    void sizeLimitHoldsAtEveryDepth();
    void dataRoundTrip();
    void fileKindFollowsTheExtension();
    void fileNameKeepsItsBytes_data();
    void fileNameKeepsItsBytes();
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
    // Rows of 903 bytes padded to 904: the last one may end without it.
    QTest::newRow("the last row without its padding")
        << bitmapBytes(pattern(301, 200)).chopped(1) << QString() << QSize(301, 200);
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
    // 8192 x 8192 pixels take the limit's 256 MiB at the 4 bytes a pixel
    // that every picture is decoded to, whatever its depth in the file.
    QTest::newRow("run-length, at the limit") << runLengthBitmap(8192, 8192) << QString() << QSize(8192, 8192);
    QTest::newRow("run-length, one column over the limit")
        << runLengthBitmap(8193, 8192) << u"Bitmap image is too large (8193 x 8192 pixels)"_s << QSize();

    // Two rows of two pixels, 8 bytes with their padding, after 54 bytes of
    // headers.
    Bitmap small{.width = 2, .height = 2, .pixels = QByteArray(16, '\x40')};
    const auto startingAt = [&](quint32 offset) {
        small.offset = offset;
        return small.bytes();
    };
    QTest::newRow("pixels said to start at the end of the file") << startingAt(70) << notValid << QSize();
    QTest::newRow("pixels said to start past the end of the file") << startingAt(1000) << notValid << QSize();
    QTest::newRow("pixels said to start at their second row") << startingAt(62) << notValid << QSize();
    QTest::newRow("pixels said to start inside the header") << startingAt(30) << notValid << QSize();
}

// A refused picture leaves the one already held in place; a file, read as
// the decoder goes, gives what its bytes give as data.
void tst_Picture::dataIsCheckedBeforeDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    QFile file(dir.filePath(u"a.bmp"_s));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    const auto load = [&](const std::function<void(TPicture&)>& how) {
        auto picture = std::make_unique<TPicture>();
        picture->SetData(bitmapBytes(pattern(3, 2)));
        QString raised;
        try {
            how(*picture);
        } catch (const EInvalidGraphic& e) {
            raised = e.Message();
        }
        return std::pair(std::move(picture), raised);
    };
    const auto [fromData, dataError] = load([&](TPicture& picture) { picture.SetData(bytes); });
    const auto [fromFile, fileError] = load([&](TPicture& picture) { picture.LoadFromFile(file.fileName()); });
    QCOMPARE(dataError, error);
    QCOMPARE(QSize(fromData->Width(), fromData->Height()), error.isEmpty() ? size : QSize(3, 2));
    QCOMPARE(fileError, error);
    QCOMPARE(fromFile->image(), fromData->image());
}

void tst_Picture::everyPixelIsDefined_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRgb>>("pixels");

    // A pixel that a run-length picture skips takes the palette's first
    // colour; an index past the palette's end is black.
    const QRgb p0 = 0xFF102030;
    const QRgb p1 = 0xFFFF0000;
    const QRgb p2 = 0xFF00FF00;
    const QRgb p3 = 0xFF0000FF;
    const QRgb black = 0xFF000000;
    const QList<QRgb> palette = {p0, p1, p2, p3};
    const auto runs8 = [&](const char* data) {
        return Bitmap{.width = 4, .height = 2, .bitCount = 8, .compression = 1, .palette = palette, .pixels = hex(data)}
            .bytes();
    };
    const auto runs4 = [&](const char* data) {
        return Bitmap{.width = 4, .height = 2, .bitCount = 4, .compression = 2, .palette = palette, .pixels = hex(data)}
            .bytes();
    };
    // The rows are stored from the bottom up and listed here from the top.
    QTest::newRow("run-length, a delta along the row")
        << runs8("0101 00020200 0102 0000 0403 0001") << QSize(4, 2) << QList<QRgb>{p3, p3, p3, p3, p1, p0, p0, p2};
    QTest::newRow("run-length, a delta up a row")
        << runs8("0201 00020101 0102 0001") << QSize(4, 2) << QList<QRgb>{p0, p0, p0, p2, p1, p1, p0, p0};
    QTest::newRow("run-length, an end of line halfway")
        << runs8("0201 0000 0402 0001") << QSize(4, 2) << QList<QRgb>{p2, p2, p2, p2, p1, p1, p0, p0};
    QTest::newRow("run-length, an early end of bitmap")
        << runs8("0401 0001") << QSize(4, 2) << QList<QRgb>{p0, p0, p0, p0, p1, p1, p1, p1};
    QTest::newRow("run-length, cut inside the runs")
        << runs8("0401 0000 0202") << QSize(4, 2) << QList<QRgb>{p2, p2, p0, p0, p1, p1, p1, p1};
    QTest::newRow("run-length, cut inside an absolute run")
        << runs8("0004 0102") << QSize(4, 2) << QList<QRgb>{p0, p0, p0, p0, p1, p2, p0, p0};
    QTest::newRow("4-bit run-length, a delta along the row")
        << runs4("0212 00020100 0130 0001") << QSize(4, 2) << QList<QRgb>{p0, p0, p0, p0, p1, p2, p0, p3};
    QTest::newRow("an index past the palette")
        << Bitmap{.width = 4, .bitCount = 8, .palette = {p0, p1}, .pixels = hex("000102FF")}.bytes() << QSize(4, 1)
        << QList<QRgb>{p0, p1, black, black};

    // Every channel is stretched or narrowed to 8 bits, alpha included, so
    // that its highest value is 255.
    QTest::newRow("16 bits of 5-5-5-1") << Bitmap{.width = 4,
        .bitCount = 16,
        .compression = 3,
        .masks = {0x7C00, 0x03E0, 0x001F, 0x8000},
        .pixels = hex("FFFF 1F80 E083 007C")}
                                               .bytes()
                                        << QSize(4, 1) << QList<QRgb>{0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00, 0x00FF0000};
    QTest::newRow("32 bits of 10-10-10-2")
        << Bitmap{.width = 4,
               .bitCount = 32,
               .compression = 3,
               .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
               .pixels = hex("FFFFFFFF 0000F8FF FF030040 0000F09F")}
               .bytes()
        << QSize(4, 1) << QList<QRgb>{0xFFFFFFFF, 0xFFFF8000, 0x550000FF, 0xAA7F0000};
}

// Loading the same bytes twice gives the same pixels, each one of them
// decided by the file.
void tst_Picture::everyPixelIsDefined()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QList<QRgb>, pixels);
    const QImage first = loadedOverUsedMemory(bytes, size);
    const QImage second = loadedOverUsedMemory(bytes, size);
    QCOMPARE(first.size(), size);
    QCOMPARE(pixelsOf(first), pixels);
    QCOMPARE(pixelsOf(second), pixels);
}

// A picture with more 16-bit pixels than there are values, all of them
// once, gives each row the pixels that row gives alone.
void tst_Picture::manySixteenBitPixelsDecodeAsFewDo()
{
    const QList<quint32> masks = {0x7C00, 0x03E0, 0x001F, 0x8000};
    QByteArray rows;
    for (int value = 0; value < 0x10000 + 256; ++value) {
        rows.append(char(value & 0xFF));
        rows.append(char(value >> 8 & 0xFF));
    }
    TPicture many;
    many.SetData(
        Bitmap{.width = 256, .height = -257, .bitCount = 16, .compression = 3, .masks = masks, .pixels = rows}.bytes());
    const QImage image = many.image().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 257; ++y) {
        TPicture few;
        few.SetData(
            Bitmap{.width = 256, .bitCount = 16, .compression = 3, .masks = masks, .pixels = rows.mid(y * 512, 512)}
                .bytes());
        QCOMPARE(few.image().convertToFormat(QImage::Format_ARGB32), image.copy(0, y, 256, 1));
    }
}

void tst_Picture::sizeLimitHoldsAtEveryDepth_data()
{
    QTest::addColumn<int>("bitCount");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("error");
    for (const int bitCount : {1, 4, 8, 24, 32}) {
        QTest::addRow("%d bits, at the limit", bitCount) << bitCount << QSize(512, 512) << QString();
        QTest::addRow("%d bits, one column over", bitCount)
            << bitCount << QSize(513, 512) << u"Bitmap image is too large (513 x 512 pixels)"_s;
        QTest::addRow("%d bits, one row over", bitCount)
            << bitCount << QSize(512, 513) << u"Bitmap image is too large (512 x 513 pixels)"_s;
    }
}

// A limit of 1 MiB holds 512 x 512 pixels at 4 bytes a pixel, whatever the
// depth the file stores them in; a picture over it is refused before
// anything is allocated for it, with no warning.
void tst_Picture::sizeLimitHoldsAtEveryDepth()
{
    QFETCH(int, bitCount);
    QFETCH(QSize, size);
    QFETCH(QString, error);
    TPicture::SetAllocationLimit(1);
    const auto restore = qScopeGuard([] { TPicture::SetAllocationLimit(TPicture::DefaultAllocationLimitMiB); });
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    const qsizetype rowBytes = (size.width() * bitCount + 31) / 32 * 4;
    const QList<QRgb> palette = bitCount <= 8 ? QList<QRgb>{0xFF000000, 0xFFFFFFFF} : QList<QRgb>{};
    const QByteArray bytes = Bitmap{.width = size.width(),
        .height = size.height(),
        .bitCount = quint16(bitCount),
        .palette = palette,
        .pixels = QByteArray(rowBytes * size.height(), '\0')}
                                 .bytes();
    TPicture picture;
    QString raised;
    try {
        picture.SetData(bytes);
    } catch (const EInvalidGraphic& e) {
        raised = e.Message();
    }
    QCOMPARE(raised, error);
    QCOMPARE(QSize(picture.Width(), picture.Height()), error.isEmpty() ? size : QSize(0, 0));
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

void tst_Picture::fileNameKeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ASCII") << "pictures"_ba << true;
    QTest::newRow("UTF-8") << "Рисунки \xF0\x9F\x96\xBC"_ba << true;
    QTest::newRow("code page 1251") << "\xD0\xE8\xF1\xF3\xED\xEA\xE8"_ba << false;
    QTest::newRow("Latin-1") << "caf\xE9"_ba << false;
    QTest::newRow("a sequence cut short") << "a\xE2\x82"_ba << false;
    QTest::newRow("an overlong slash") << "\xC0\xAF"_ba << false;
    QTest::newRow("an encoded surrogate") << "\xED\xB2\x80"_ba << false;
    QTest::newRow("past U+10FFFF") << "\xF4\x90\x80\x80"_ba << false;
}

// A name read from the system as bytes reaches the same file again whatever
// the bytes; the error message shows the bytes that are not UTF-8 as U+FFFD.
void tst_Picture::fileNameKeepsItsBytes()
{
    QFETCH(QByteArray, folder);
    QFETCH(bool, utf8);
    const QString name = decodeFileName(folder);
    QCOMPARE(encodeFileName(name), folder);
    if (utf8)
        QCOMPARE(name, QString::fromUtf8(folder));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + folder;
    QCOMPARE(::mkdir(path.constData(), 0700), 0);
    const auto removeFolder = qScopeGuard([&path] { ::rmdir(path.constData()); });
    const QByteArray bytes = bitmapBytes(pattern(8, 8));
    const QByteArray file = path + "/a.bmp";
    {
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        ::close(fd);
        QVERIFY(written);
    }
    const auto removeFile = qScopeGuard([&file] { ::unlink(file.constData()); });
    TPicture picture;
    picture.LoadFromFile(decodeFileName(path) + u"/a.bmp"_s);
    QCOMPARE(picture.image().convertToFormat(QImage::Format_RGB32), pattern(8, 8));

    QString raised;
    try {
        picture.LoadFromFile(decodeFileName(path) + u"/b.bmp"_s);
    } catch (const EFOpenError& e) {
        raised = e.Message();
    }
    QCOMPARE(raised, u"Cannot open file \"%1/b.bmp\". No such file or directory"_s.arg(QString::fromUtf8(path)));

    // A relative name is taken in the current folder, whose name is bytes
    // too.
    const QByteArray current = QFile::encodeName(QDir::currentPath());
    QCOMPARE(::chdir(path.constData()), 0);
    const auto goBack = qScopeGuard([&current] { QCOMPARE(::chdir(current.constData()), 0); });
    picture.Clear();
    picture.LoadFromFile(u"a.bmp"_s);
    QCOMPARE(picture.Width(), 8);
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
