/*
 * Checks how TFont turns a face name and a height or size into a QFont. A negative height is the
 * pixel size of the characters, a positive one the height of the cell they must fit, so the two
 * signs are checked differently. Qt Test calls each _data method first, then its test once for
 * every row.
 */
#include "graphics/TFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

using namespace Qt::StringLiterals;

// Run twice: under the machine's font configuration, and under one that
// lists the font folders and nothing else, with none of the alias rules that
// usually map a missing face to one of its kind.
class tst_Font : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void missingFaceFallsBackToItsKind_data();
    void missingFaceFallsBackToItsKind();
    void cellHeightGetsTheLargestCharactersThatFit_data();
    void cellHeightGetsTheLargestCharactersThatFit();
    void heightAndSizeAreHeldToTheirRange_data();
    void heightAndSizeAreHeldToTheirRange();
};

void tst_Font::initTestCase()
{
    // A set FONTCONFIG_FILE marks the bare run. If an alias still answered for Courier New there,
    // the fallback test could pass without any fallback of TFont's own.
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        QVERIFY2(!QFontDatabase::hasFamily(u"Courier New"_s), "the bare font configuration still has alias rules");
}

void tst_Font::missingFaceFallsBackToItsKind_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("monospaced");

    QTest::newRow("Courier New") << u"Courier New"_s << true;
    QTest::newRow("MS Sans Serif") << u"MS Sans Serif"_s << false;
    QTest::newRow("Tahoma") << u"Tahoma"_s << false;
    QTest::newRow("Arial") << u"Arial"_s << false;
    QTest::newRow("installed monospaced face") << u"DejaVu Sans Mono"_s << true;
}

void tst_Font::missingFaceFallsBackToItsKind()
{
    QFETCH(QString, face);
    QFETCH(bool, monospaced);

    TFont font;
    font.SetName(face);
    font.SetHeight(-13);
    const QFont qfont = font.ToQFont();
    const QFontInfo info(qfont);
    // QFont keeps the name it was asked for, while QFontInfo tells which face was matched, so the
    // missing name must survive here and the later checks look at the match.
    QCOMPARE(qfont.family(), face);
    QCOMPARE(info.fixedPitch(), monospaced);
    if (!monospaced) {
        QVERIFY2(info.family().contains(u"Sans"_s), qPrintable(info.family()));
        // DejaVu Sans passes both checks; a name holding both words, such as MS Sans Serif, fails
        // this one.
        QVERIFY2(!info.family().contains(u"Serif"_s), qPrintable(info.family()));
    }
    QVERIFY2(QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::Cyrillic), qPrintable(info.family()));
    QCOMPARE(info.pixelSize(), 13);
}

void tst_Font::cellHeightGetsTheLargestCharactersThatFit_data()
{
    QTest::addColumn<int>("asked");
    QTest::newRow("one pixel") << 1;
    QTest::newRow("13 pixels") << 13;
    QTest::newRow("16 pixels") << 16;
    QTest::newRow("200 pixels") << 200;
    QTest::newRow("the largest cell") << 4096;
    // A description once asked for this, and the search took minutes; the
    // cell is held to the largest now.
    QTest::newRow("far beyond any screen") << 666666666;
}

void tst_Font::cellHeightGetsTheLargestCharactersThatFit()
{
    QFETCH(int, asked);
    TFont font;
    font.SetName(u"Tahoma"_s);
    font.SetHeight(asked);
    const int cell = std::min(asked, 4096);
    QCOMPARE(font.Height(), cell);
    QFont qfont = font.ToQFont();
    const int size = qfont.pixelSize();
    QVERIFY(size >= 1 && size <= cell);
    // One pixel is the smallest size, so there the line may be taller than the cell, as in a cell
    // of 1.
    if (size > 1)
        QVERIFY(QFontMetrics(qfont).height() <= cell);
    // One pixel more must overflow the cell, which proves the size is the largest that fits.
    if (size < cell) {
        qfont.setPixelSize(size + 1);
        QVERIFY(QFontMetrics(qfont).height() > cell);
    }
}

void tst_Font::heightAndSizeAreHeldToTheirRange_data()
{
    QTest::addColumn<bool>("bySize");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("height");

    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    QTest::newRow("largest character height") << false << -4096 << -4096;
    QTest::newRow("smallest integer as a height") << false << least << -4096;
    QTest::newRow("largest integer as a height") << false << most << 4096;
    QTest::newRow("largest size") << true << 3072 << -4096;
    // 1610612736 * 96 / 72 is 2147483648, one more than an int holds; the result must be the limit
    // and not a wrapped value.
    QTest::newRow("size whose height overflows") << true << 1610612736 << -4096;
    QTest::newRow("smallest integer as a size") << true << least << 4096;
}

// A height or size set in code beyond any screen's takes the nearest one
// that a font may have.
void tst_Font::heightAndSizeAreHeldToTheirRange()
{
    QFETCH(bool, bySize);
    QFETCH(int, value);
    QFETCH(int, height);

    TFont font;
    font.SetName(u"DejaVu Sans"_s);
    if (bySize)
        font.SetSize(value);
    else
        font.SetHeight(value);
    QCOMPARE(font.Height(), height);
    // Size has the opposite sign: -4096 gives 3072, and 4096 gives -3072.
    QCOMPARE(font.Size(), -height * 72 / 96);
    if (height < 0)
        QCOMPARE(font.ToQFont().pixelSize(), -height);
}

QTEST_MAIN(tst_Font)
#include "tst_font.moc"
