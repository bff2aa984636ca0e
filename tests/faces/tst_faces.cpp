#include "Unit1.h"

#include "support/ShowForm.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QtTest>

using namespace Qt::StringLiterals;

// The faces a program's controls are drawn with, once its window shows:
// for each control, the face of its Latin and of its Cyrillic text, the
// character height and the style. Built once for each program (FACES_PROGRAM
// names it); the table, tests/<program>/faces.inc, holds what the program
// showed when the faces were last chosen on purpose, with the fonts of
// debian-packages.txt. Printed, for a new table, when FACES_PRINT is set.
// panview has none: it draws no text.

namespace {

struct Face {
    const char* program;
    const char* control;
    const char* latin;
    const char* cyrillic;
    int pixelSize;
    bool bold;
    bool italic;
};

constexpr Face Faces[] = {
#include "faces.inc"
};

// A control by its name; one the program makes in code without a name, by
// its class.
QString key(const TControl* control)
{
    return control->Name().isEmpty() ? QString::fromLatin1(control->metaObject()->className()) : control->Name();
}

QString cyrillicFace(const QFont& font)
{
    return QRawFont::fromFont(font, QFontDatabase::Cyrillic).familyName();
}

} // namespace

class tst_Faces : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void controlIsDrawnWithItsFace_data();
    void controlIsDrawnWithItsFace();
    void everyControlIsInTheTable();

private:
    QList<TControl*> controls() const;
};

void tst_Faces::initTestCase()
{
#ifdef FACES_CONFIGURATION
    TForm1::configurationFile = QStringLiteral(FACES_CONFIGURATION);
#endif
    Application->Initialize();
    Application->CreateForm<TForm1>(Form1);
    QVERIFY(Form1);
    QVERIFY(showActive(Form1));
    if (qEnvironmentVariableIsSet("FACES_PRINT")) {
        for (TControl* control : controls()) {
            const QFont font = control->widget()->font();
            const QFontInfo info(font);
            std::printf("    {\"%s\", \"%s\", \"%s\", \"%s\", %d, %s, %s},\n", FACES_PROGRAM, qPrintable(key(control)),
                qPrintable(info.family()), qPrintable(cyrillicFace(font)), info.pixelSize(),
                info.bold() ? "true" : "false", info.italic() ? "true" : "false");
        }
    }
}

void tst_Faces::cleanupTestCase()
{
    delete Form1;
    Form1 = nullptr;
}

QList<TControl*> tst_Faces::controls() const
{
    QList<TControl*> all{Form1};
    all.append(Form1->findChildren<TControl*>());
    return all;
}

void tst_Faces::controlIsDrawnWithItsFace_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("latin");
    QTest::addColumn<QString>("cyrillic");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    for (const Face& face : Faces) {
        if (qstrcmp(face.program, FACES_PROGRAM) == 0) {
            QTest::newRow(face.control) << QString::fromLatin1(face.control) << QString::fromLatin1(face.latin)
                                        << QString::fromLatin1(face.cyrillic) << face.pixelSize << face.bold
                                        << face.italic;
        }
    }
}

void tst_Faces::controlIsDrawnWithItsFace()
{
    QFETCH(QString, control);
    QFETCH(QString, latin);
    QFETCH(QString, cyrillic);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(bool, italic);

    const QList<TControl*> all = controls();
    const auto found = std::find_if(all.begin(), all.end(), [&](TControl* each) { return key(each) == control; });
    QVERIFY2(found != all.end(), qPrintable(control));
    const TControl* shown = *found;
    const QFont font = shown->widget()->font();
    const QFontInfo info(font);
    QCOMPARE(info.family(), latin);
    QCOMPARE(cyrillicFace(font), cyrillic);
    QCOMPARE(info.pixelSize(), pixelSize);
    QCOMPARE(info.bold(), bold);
    QCOMPARE(info.italic(), italic);
}

void tst_Faces::everyControlIsInTheTable()
{
    QStringList inTable;
    for (const Face& face : Faces) {
        if (qstrcmp(face.program, FACES_PROGRAM) == 0)
            inTable.append(QString::fromLatin1(face.control));
    }
    QStringList shown;
    for (TControl* control : controls())
        shown.append(key(control));
    inTable.sort();
    shown.sort();
    QCOMPARE(shown, inTable);
}

QTEST_MAIN(tst_Faces)
#include "tst_faces.moc"
