#include "Unit1.h"

#include "core/Exception.h"
#include "forms/FormReader.h"
#include "support/AccessibleNames.h"
#include "support/ProgramFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QRect CaptionRect(248, 432, 329, 49);
const QSize ClientSize(721, 577);
const QString CaptionText = u"Это прозрачная метка, размещенная поверх битового изображения"_s;

// Red shows wherever the red channel rises above the others: the picture is
// navy, black and white, and white letters blended over it stay grey or blue.
bool reddish(QRgb pixel)
{
    return qRed(pixel) > qGreen(pixel) || qRed(pixel) > qBlue(pixel);
}

// A pixel of a white letter drawn over `picture`: the picture's colour moved
// towards white in every channel. Red and green, which are both 0 in every
// colour of the field, move alike.
bool whiteInkOver(QRgb pixel, QRgb picture)
{
    return pixel != picture && qRed(pixel) == qGreen(pixel) && qRed(pixel) >= qRed(picture)
        && qGreen(pixel) >= qGreen(picture) && qBlue(pixel) >= qBlue(picture);
}

QString at(int x, int y, QRgb pixel)
{
    return u"%1, %2 (%3)"_s.arg(x).arg(y).arg(pixel & 0xffffff, 6, 16, QChar(u'0'));
}

// A description of the program's form whose picture is `data` as base64
// lines of 76 characters.
QByteArray descriptionWithPicture(const QByteArray& data)
{
    const QByteArray base64 = data.toBase64();
    QJsonArray lines;
    for (qsizetype i = 0; i < base64.size(); i += 76)
        lines.append(QString::fromLatin1(base64.mid(i, 76)));
    const QString text = uR"({"class": "TForm1", "name": "Form1", "children": [
        {"class": "TImage", "name": "Image1", "properties": {"Picture": {"Data": %1}}},
        {"class": "TLabel", "name": "Label1", "properties": {"Caption": "Метка"}}]})"_s.arg(
        QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact)));
    return text.toUtf8();
}

} // namespace

class tst_Overlabel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAsDesigned();
    void carriesTheGeneratedPicture();
    void captionIsTransparentOverThePicture();
    void invalidPictureFailsTheRead_data();
    void invalidPictureFailsTheRead();
    void accessibility();
    void accessibleNames_data();
    void accessibleNames();

private:
    ProgramFixture<TForm1> m_program{Form1};
    QByteArray m_bitmap;
    QImage m_picture;
};

void tst_Overlabel::initTestCase()
{
    m_program.start();

    // The picture as the generator writes it today.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"picture.bmp"_s);
    QProcess process;
    process.start(QStringLiteral(MKPICTURE_PATH), {u"bmp"_s, path});
    QVERIFY(process.waitForFinished());
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_bitmap = file.readAll();
    m_picture = QImage::fromData(m_bitmap, "BMP").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(m_picture.size(), QSize(800, 600));
}

void tst_Overlabel::init()
{
    m_program.open(FormShown::Exposed);
}

void tst_Overlabel::cleanup()
{
    m_program.close();
}

void tst_Overlabel::formAsDesigned()
{
    QWidget* window = Form1->widget();
    QCOMPARE(window->windowTitle(), u"Пример использования прозрачной метки"_s);
    QCOMPARE(window->pos(), QPoint(0, 0));
    // The client area encloses the picture control, and the window keeps
    // that size.
    QCOMPARE(window->size(), ClientSize);
    QCOMPARE(window->minimumSize(), ClientSize);
    QCOMPARE(window->maximumSize(), ClientSize);
    QCOMPARE(QSize(Form1->Width(), Form1->Height()), QSize(729, 611));
    QCOMPARE(QApplication::style()->name().toLower(), u"windows"_s);

    QCOMPARE(Form1->Image1->widget()->geometry(), QRect(QPoint(0, 0), ClientSize));
    QCOMPARE(Form1->Label1->widget()->geometry(), CaptionRect);
    QCOMPARE(Form1->Label1->widget()->font().pixelSize(), 16);
    QCOMPARE(Form1->Label1->Caption(), CaptionText);
}

// The picture in the form description is the generator's output, byte for
// byte, so the two cannot drift apart: the program carries it compiled, as
// the bytes its base64 stands for.
void tst_Overlabel::carriesTheGeneratedPicture()
{
    QFile resource(u":/TFORM1"_s);
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QCborValue form = QCborValue::fromCbor(resource.readAll());
    QCborValue image;
    for (const QCborValue& child : form[u"children"_s].toArray()) {
        if (child[u"name"_s] == u"Image1"_s)
            image = child;
    }
    const QCborValue stored = image[u"properties"_s][u"Picture"_s][u"Data"_s];
    QVERIFY(stored.isByteArray());
    QCOMPARE(stored.toByteArray().size(), 240118);
    QVERIFY2(stored.toByteArray() == m_bitmap,
        "the form's picture is not what mkpicture writes; paste `mkpicture lines` into it");

    const TPicture* picture = Form1->Image1->Picture();
    QCOMPARE(QSize(picture->Width(), picture->Height()), QSize(800, 600));
    QCOMPARE(picture->image().convertToFormat(QImage::Format_RGB32), m_picture);
}

void tst_Overlabel::captionIsTransparentOverThePicture()
{
    const QImage shown = Form1->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), ClientSize);

    // Outside the caption the window is the picture's top-left corner at 1 : 1.
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb pixel = shown.pixel(x, y);
            if (reddish(pixel))
                QFAIL(qPrintable(u"a red pixel at "_s + at(x, y, pixel)));
            if (!CaptionRect.contains(x, y) && pixel != m_picture.pixel(x, y))
                QFAIL(qPrintable(u"not the picture at "_s + at(x, y, pixel)));
        }
    }

    // Inside it, every pixel is the picture's own or part of a white letter;
    // the rows that hold letters make up the lines of text.
    int plain = 0;
    QList<QPair<int, int>> lines; // first and last row of each line of text
    QList<QPair<int, int>> extents; // leftmost and rightmost letter pixel
    for (int y = CaptionRect.top(); y <= CaptionRect.bottom(); ++y) {
        int left = -1;
        int right = -1;
        for (int x = CaptionRect.left(); x <= CaptionRect.right(); ++x) {
            const QRgb pixel = shown.pixel(x, y);
            const QRgb picture = m_picture.pixel(x, y);
            if (pixel == picture) {
                ++plain;
                continue;
            }
            if (!whiteInkOver(pixel, picture))
                QFAIL(qPrintable(u"neither the picture nor a letter at "_s + at(x, y, pixel)));
            if (left < 0)
                left = x;
            right = x;
        }
        if (left < 0)
            continue;
        if (lines.isEmpty() || lines.last().second != y - 1) {
            lines.append({y, y});
            extents.append({left, right});
        } else {
            lines.last().second = y;
            extents.last() = {std::min(extents.last().first, left), std::max(extents.last().second, right)};
        }
    }
    // A painted background would leave no pixel of the picture behind.
    QVERIFY2(plain > CaptionRect.width() * CaptionRect.height() / 2, qPrintable(QString::number(plain)));

    QVERIFY2(lines.size() > 1, "the caption is not wrapped");
    QVERIFY2(lines.first().first < CaptionRect.top() + 6, "the text does not start at the top");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto [left, right] = extents.at(i);
        const QString line = u"line %1 spans %2 to %3"_s.arg(i + 1).arg(left).arg(right);
        // Left-aligned, and no line reaches the rectangle's right edge, where
        // a line wider than 329 pixels would be cut.
        QVERIFY2(left < CaptionRect.left() + 4, qPrintable(line));
        QVERIFY2(right < CaptionRect.right(), qPrintable(line));
    }
}

void tst_Overlabel::invalidPictureFailsTheRead_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("error");

    const QString notValid = u"Error reading Image1.Picture.Data: Bitmap image is not valid"_s;
    QTest::newRow("not a bitmap") << descriptionWithPicture("GIF89a, a picture of another kind") << notValid;
    QTest::newRow("the picture cut short") << descriptionWithPicture(m_bitmap.first(200000)) << notValid;
    QTest::newRow("not base64") << QByteArray(R"({"class": "TForm1", "name": "Form1", "children": [
        {"class": "TImage", "name": "Image1", "properties": {"Picture": {"Data": ["Qk0*"]}}},
        {"class": "TLabel", "name": "Label1"}]})")
                                << u"Error reading Image1.Picture.Data: the value is not base64 data"_s;
}

void tst_Overlabel::invalidPictureFailsTheRead()
{
    QFETCH(QByteArray, description);
    QFETCH(QString, error);
    // The well-formed fixture reads, so it is the picture that fails.
    TForm1 fine(nullptr);
    ReadForm(&fine, descriptionWithPicture(m_bitmap));
    QCOMPARE(fine.Image1->Picture()->Width(), 800);

    TForm1 form(nullptr);
    QString raised;
    try {
        ReadForm(&form, description);
    } catch (const EReadError& e) {
        raised = e.Message();
    }
    QCOMPARE(raised, error);
}

void tst_Overlabel::accessibility()
{
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(Form1->Label1->widget());
    QVERIFY(label);
    QCOMPARE(label->role(), QAccessible::StaticText);
    QCOMPARE(label->text(QAccessible::Name), CaptionText);

    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(Form1->Image1->widget());
    QVERIFY(picture);
    QCOMPARE(picture->role(), QAccessible::Graphic);
    QCOMPARE(picture->rect(), QRect(Form1->widget()->mapToGlobal(QPoint(0, 0)), ClientSize));
    QVERIFY(!picture->text(QAccessible::Name).contains(u"Image1"_s));

    // Both are reached from the window, as a screen reader walks it.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form1->widget());
    QVERIFY(window);
    QVERIFY(window->indexOfChild(label) >= 0);
    QVERIFY(window->indexOfChild(picture) >= 0);
}

void tst_Overlabel::accessibleNames_data()
{
    AccessibleNames::addColumns();
    QTest::newRow("Form1") << u"Form1"_s << QAccessible::Window << u"Пример использования прозрачной метки"_s;
    QTest::newRow("Image1") << u"Image1"_s << QAccessible::Graphic << u"Рисунок"_s;
    QTest::newRow("Label1") << u"Label1"_s << QAccessible::StaticText << CaptionText;
}

void tst_Overlabel::accessibleNames()
{
    AccessibleNames::verifyRow(Form1);
}

QTEST_MAIN(tst_Overlabel)
#include "tst_overlabel.moc"
