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

QTEST_MAIN(tst_Font)
#include "tst_font.moc"
