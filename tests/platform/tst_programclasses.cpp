#include "forms/FormReader.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// A program registers the component classes its description names and no
// others, so that it links no more of the class library than it uses: this
// test links dropfield's unit, whose form holds one combo box, and not the
// registration of every class.
class tst_ProgramClasses : public QObject {
    Q_OBJECT
private slots:
    void onlyTheClassesOfTheDescriptionAreRegistered_data();
    void onlyTheClassesOfTheDescriptionAreRegistered();
};

void tst_ProgramClasses::onlyTheClassesOfTheDescriptionAreRegistered_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("registered");

    QTest::newRow("the combo box it holds") << u"TComboBox"_s << true;
    for (const char* other :
        {"TMemo", "TListBox", "TScrollBar", "TPanel", "TImage", "TXPManifest", "TLabel", "TEdit", "TButton"})
        QTest::newRow(other) << QString::fromLatin1(other) << false;
}

void tst_ProgramClasses::onlyTheClassesOfTheDescriptionAreRegistered()
{
    QFETCH(QString, className);
    QFETCH(bool, registered);
    QCOMPARE(FindComponentClass(className) != nullptr, registered);
}

QTEST_MAIN(tst_ProgramClasses)
#include "tst_programclasses.moc"
