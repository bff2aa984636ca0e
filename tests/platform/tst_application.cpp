#include "TestForms.h"
#include "forms/FormReader.h"
#include "forms/TApplication.h"

#include <QtTest>

#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// What the next error box showed; the box is answered with OK as soon as it
// is up.
struct ErrorBox {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(ErrorBox& box)
        : m_box(box)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_box = {true, box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
            box->button(QMessageBox::Ok)->click();
            m_timer.stop();
        });
        m_timer.start();
    }

private:
    ErrorBox& m_box;
    QTimer m_timer;
};

} // namespace

class tst_Application : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void withoutManifestTheClassicLookIsUsed();
    void titleIsTheFileNameCapitalised_data();
    void titleIsTheFileNameCapitalised();
    void errorTextEndsWithOneFullStop_data();
    void errorTextEndsWithOneFullStop();
    void failingCreationHandlerShowsBoxThenForm();
    void failingKeyHandlerIsReportedAndProgramGoesOn();
    void formWithoutDescriptionIsReportedAndNotKept();
};

void tst_Application::initTestCase()
{
    Application->Initialize();
}

void tst_Application::withoutManifestTheClassicLookIsUsed()
{
    QVERIFY(!QFile::exists(u":/MANIFEST"_s));
    QCOMPARE(QApplication::style()->name().toLower(), u"windows"_s);
    QCOMPARE(QCoreApplication::applicationName(), u"Tst_application"_s);
}

void tst_Application::titleIsTheFileNameCapitalised_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("mixed case with extension") << u"PanView.exe"_s << u"Panview"_s;
    QTest::newRow("lower case without extension") << u"dotpick"_s << u"Dotpick"_s;
    QTest::newRow("upper case") << u"PWDFORM.EXE"_s << u"Pwdform"_s;
    QTest::newRow("up to the first full stop") << u"col.show.exe"_s << u"Col"_s;
    QTest::newRow("Cyrillic") << u"ЛИСТ.exe"_s << u"Лист"_s;
    QTest::newRow("nothing before the full stop") << u".hidden"_s << QString();
}

void tst_Application::titleIsTheFileNameCapitalised()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QCOMPARE(TApplication::TitleFromFileName(fileName), title);
}

void tst_Application::errorTextEndsWithOneFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("without full stop") << u"Cannot open file"_s << u"Cannot open file."_s;
    QTest::newRow("with full stop") << u"Bitmap image is not valid."_s << u"Bitmap image is not valid."_s;
    QTest::newRow("ending in other punctuation") << u"Out of range!"_s << u"Out of range!."_s;
    QTest::newRow("empty") << QString() << QString();
}

void tst_Application::errorTextEndsWithOneFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(TApplication::ErrorBoxText(message), text);
}

void tst_Application::failingCreationHandlerShowsBoxThenForm()
{
    ErrorBox box;
    BoxAnswerer answerer(box);
    TFailingForm* form = nullptr;
    Application->CreateForm<TFailingForm>(form);

    QVERIFY(box.shown);
    QCOMPARE(box.title, Application->Title());
    QCOMPARE(box.title, u"Tst_application"_s);
    QCOMPARE(box.text, u"Creation failed."_s);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // The form is kept as far as the handler got, and opens after the box.
    QVERIFY(form);
    QVERIFY(!form->shownWhenFailing);
    QCOMPARE(form->Caption(), u"Half built"_s);
    QCOMPARE(Application->MainForm(), form);
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->widget()));
    delete form;
    QVERIFY(!Application->MainForm());
}

void tst_Application::failingKeyHandlerIsReportedAndProgramGoesOn()
{
    TTestForm form(nullptr);
    ReadForm(&form, uR"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TMemo", "name": "Memo1", "properties": {"OnKeyPress": "MemoKeyPress"}},
        {"class": "TListBox", "name": "List1"}]})"_s.toUtf8());
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));

    ErrorBox box;
    BoxAnswerer answerer(box);
    QTest::keyClicks(form.Memo1->widget(), u"q!w"_s);
    QVERIFY(box.shown);
    QCOMPARE(box.text, u"No exclamations."_s);
    // The failed character is not typed; the ones around it are.
    QCOMPARE(form.typed, u"q!w"_s);
    QCOMPARE(form.Memo1->Text(), u"qw"_s);
}

void tst_Application::formWithoutDescriptionIsReportedAndNotKept()
{
    ErrorBox box;
    BoxAnswerer answerer(box);
    const int components = Application->ComponentCount();
    // The reference starts out pointing somewhere, to see it reset.
    TMissingForm placeholder(nullptr);
    TMissingForm* form = &placeholder;
    Application->CreateForm<TMissingForm>(form);

    QVERIFY(box.shown);
    QCOMPARE(box.text, u"Resource TMISSINGFORM not found."_s);
    QVERIFY(!form);
    QVERIFY(!Application->MainForm());
    QCOMPARE(Application->ComponentCount(), components);
}

QTEST_MAIN(tst_Application)
#include "tst_application.moc"
