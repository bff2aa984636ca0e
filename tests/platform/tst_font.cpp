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
};

void tst_Font::initTestCase()
{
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
    QCOMPARE(qfont.family(), face);
    QCOMPARE(info.fixedPitch(), monospaced);
    if (!monospaced) {
        QVERIFY2(info.family().contains(u"Sans"_s), qPrintable(info.family()));
        QVERIFY2(!info.family().contains(u"Serif"_s), qPrintable(info.family()));
    }
    QVERIFY2(QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::Cyrillic), qPrintable(info.family()));
    QCOMPARE(info.pixelSize(), 13);
}

void tst_Font::cellHeightGetsTheLargestCharactersThatFit_data()
{
    QTest::addColumn<int>("cell");
    QTest::newRow("one pixel") << 1;
    QTest::newRow("13 pixels") << 13;
    QTest::newRow("16 pixels") << 16;
    QTest::newRow("200 pixels") << 200;
    // A description once asked for this, and the search took minutes.
    QTest::newRow("far beyond any screen") << 666666666;
}

void tst_Font::cellHeightGetsTheLargestCharactersThatFit()
{
    QFETCH(int, cell);
    TFont font;
    font.SetName(u"Tahoma"_s);
    font.SetHeight(cell);
    QFont qfont = font.ToQFont();
    const int size = qfont.pixelSize();
    QVERIFY(size >= 1 && size <= cell);
    if (size > 1)
        QVERIFY(QFontMetrics(qfont).height() <= cell);
    if (size < cell) {
        qfont.setPixelSize(size + 1);
        QVERIFY(QFontMetrics(qfont).height() > cell);
    }
}

QTEST_MAIN(tst_Font)
#include "tst_font.moc"
