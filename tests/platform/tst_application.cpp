/*
 * Runs the program's Application object through start, titles, error boxes, running out of memory,
 * pasting and translated texts. main() sets the language before it makes the QApplication, then Qt
 * Test calls initTestCase, so the tests share one initialized Application. A test that expects an
 * error box makes a BoxAnswerer before the failing call, since that call does not return until the
 * box is answered; the ErrorBox then tells what was shown. A test that makes a main form has to
 * delete it, because a later one checks that there is none. The out-of-memory test starts this
 * same executable as a child process and judges its output and exit status.
 */
#include "TestForms.h"
#include "forms/FormReader.h"
#include "forms/TApplication.h"

#include <QtTest>

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// What the next error box showed; the box is answered with OK as soon as it
// is up.
struct ErrorBox {
    // Stays false until a box has been answered, so a test that expects one can tell that none
    // came.
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // What the box's label makes of the text.
    Qt::TextFormat format = Qt::AutoText;
};

// Works from inside the box's own event loop: the timer keeps firing there while the code that
// opened the box waits. It has to exist before the call that fails, and it answers one box only.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(ErrorBox& box)
        : m_box(box)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Until a message box is the active modal widget the cast gives null, and the next
            // tick, 5 ms later, looks again.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Finds the label by the object name Qt gives it. Without a match the format is
            // recorded as AutoText, which fails a test that expects plain text.
            const auto* label = box->findChild<QLabel*>(u"qt_msgbox_label"_s);
            // Everything is read before the click, which closes the box. The values follow the
            // order of the fields in ErrorBox, so the two have to change together.
            m_box = {true, box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                label ? label->textFormat() : Qt::AutoText};
            box->button(QMessageBox::Ok)->click();
            m_timer.stop();
        });
        m_timer.start();
    }

private:
    // Belongs to the test and has to outlive the answerer; the tests declare the box first, so it
    // is destroyed last.
    ErrorBox& m_box;
    QTimer m_timer;
};

// What X11 offers a program when nobody owns the clipboard: data that holds
// no format at all.
void emptyTheClipboard()
{
    // The clipboard takes ownership of the data, so nothing is deleted here.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
}

// The editor Qt's offscreen platform lets a test click: the memo's viewport,
// or the editor itself.
QWidget* clickTarget(QWidget* editor)
{
    // A scroll area gets its mouse and context-menu events through its viewport, so events sent to
    // the outer widget would not take the user's path.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(editor))
        return area->viewport();
    return editor;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills a
// table, and the test of the same name then runs once for each row.
class tst_Application : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void withoutManifestTheClassicLookIsUsed();
    void titleIsTheFileNameLoweredAfterTheFirstLetter_data();
    void titleIsTheFileNameLoweredAfterTheFirstLetter();
    void errorTextEndsWithOneFullStop_data();
    void errorTextEndsWithOneFullStop();
    void failingCreationHandlerShowsBoxThenForm();
    void failingKeyHandlerIsReportedAndProgramGoesOn();
    void formWithoutDescriptionIsReportedAndNotKept();
    void outOfMemoryEndsInOneLine_data();
    void outOfMemoryEndsInOneLine();
    void errorBoxShowsMarkupAsWritten();
    void pasteKeysWithEmptyClipboardPasteNothing_data();
    void pasteKeysWithEmptyClipboardPasteNothing();
    void contextMenuPasteFollowsTheClipboard();
    void qtTextsFollowTheUsersLanguage();
};

void tst_Application::initTestCase()
{
    // Runs in the child process of the out-of-memory test too, since Qt Test calls initTestCase
    // whichever test the command line names.
    Application->Initialize();
}

void tst_Application::withoutManifestTheClassicLookIsUsed()
{
    // The style expected below is that of a program without this resource, so its absence is
    // checked first.
    QVERIFY(!QFile::exists(u":/MANIFEST"_s));
    QCOMPARE(QApplication::style()->name().toLower(), u"windows"_s);
    // The box title and the out-of-memory line are compared with this same name further down;
    // renaming the executable means changing all three.
    QCOMPARE(QCoreApplication::applicationName(), u"tst_application"_s);
}

// The rows fix one rule: cut at the first full stop, keep the first letter as it is and lower the
// rest. "PanView.exe" becomes "PanView" and then "Panview".
void tst_Application::titleIsTheFileNameLoweredAfterTheFirstLetter_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("mixed case with extension") << u"PanView.exe"_s << u"Panview"_s;
    QTest::newRow("lower case without extension") << u"dotpick"_s << u"dotpick"_s;
    QTest::newRow("first letter small, later ones capital") << u"myEditor.Test"_s << u"myeditor"_s;
    // Raising this letter would give "SS", so the row also shows that the first letter is left
    // alone.
    QTest::newRow("first letter without a capital") << u"ßeta.x"_s << u"ßeta"_s;
    QTest::newRow("upper case") << u"PWDFORM.EXE"_s << u"Pwdform"_s;
    QTest::newRow("up to the first full stop") << u"col.show.exe"_s << u"col"_s;
    QTest::newRow("Cyrillic") << u"ЛИСТ.exe"_s << u"Лист"_s;
    // Each of these letters takes two UTF-16 units. The first has to be kept as a whole pair and
    // the second lowered as one, from U+10400 to U+10428; working unit by unit would miss that.
    QTest::newRow("letters outside the Basic Multilingual Plane")
        << u"\U00010400\U00010400.exe"_s << u"\U00010400\U00010428"_s;
    QTest::newRow("nothing before the full stop") << u".hidden"_s << QString();
}

void tst_Application::titleIsTheFileNameLoweredAfterTheFirstLetter()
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
    // Only a full stop counts as an ending, so one is added even after "!".
    QTest::newRow("ending in other punctuation") << u"Out of range!"_s << u"Out of range!."_s;
    // An empty message stays empty instead of becoming a lone full stop.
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
    // Returns only after the box has been answered, so the checks below need no waiting.
    Application->CreateForm<TFailingForm>(form);

    QVERIFY(box.shown);
    QCOMPARE(box.title, Application->Title());
    QCOMPARE(box.title, u"tst_application"_s);
    QCOMPARE(box.text, u"Creation failed."_s);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // The form is kept as far as the handler got, and opens after the box.
    QVERIFY(form);
    // The field starts out true, so false proves that the handler ran and found the window still
    // hidden.
    QVERIFY(!form->shownWhenFailing);
    QCOMPARE(form->Caption(), u"Half built"_s);
    QCOMPARE(Application->MainForm(), form);
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->widget()));
    // Deleting the form also clears MainForm, which formWithoutDescriptionIsReportedAndNotKept
    // relies on.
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
    // The box opens in the middle of this call, at "!", and has to be answered before "w" is sent.
    QTest::keyClicks(form.Memo1->widget(), u"q!w"_s);
    QVERIFY(box.shown);
    QCOMPARE(box.text, u"No exclamations."_s);
    // The failed character is not typed; the ones around it are.
    QCOMPARE(form.typed, u"q!w"_s);
    // MemoKeyPress records the key before it throws, which is why typed holds three characters and
    // the memo two.
    QCOMPARE(form.Memo1->Text(), u"qw"_s);
}

void tst_Application::formWithoutDescriptionIsReportedAndNotKept()
{
    ErrorBox box;
    BoxAnswerer answerer(box);
    // Compared with the count after the call, so components left by earlier tests do not matter.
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

namespace {

// Fails to allocate, or reports that it could not, the way `way` names.
void runOutOfMemory(const QString& way)
{
    if (way == u"window"_s) {
        // Room for everything but the 4 GiB the largest window's pixels take.
        const rlimit bound{rlim_t(2) << 30, rlim_t(2) << 30};
        // Caps the address space of the whole process at 2 GiB for the rest of its life, so this
        // may run only in the child process.
        QCOMPARE(setrlimit(RLIMIT_AS, &bound), 0);
        TForm form(nullptr);
        // 32759 by 32733 pixels at 4 bytes each come to 4,289,201,388 bytes, just under 4 GiB and
        // about twice the limit set above.
        form.SetClientWidth(32759);
        form.SetClientHeight(32733);
        form.Show();
        if (!QTest::qWaitForWindowExposed(form.widget()))
            return;
    } else if (way == u"event loop"_s) {
        // What an allocation that fails in Qt's handling of an event does.
        class Failing : public QObject {
        public:
            bool event(QEvent* event) override
            {
                if (event->type() == QEvent::User)
                    throw std::bad_alloc();
                return QObject::event(event);
            }
        } failing;
        // The event is only queued here and is delivered once the loop runs, so the exception
        // starts inside Qt's event handling. Qt owns the event from here on.
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
        QEventLoop loop;
        // Ends the loop if the program survives the exception, so that the caller can report that
        // it went on.
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    } else if (way == u"thread"_s) {
        // An exception that leaves a thread's function ends in std::terminate; it cannot be caught
        // around join().
        std::thread([] { throw std::bad_alloc(); }).join();
    }
}

} // namespace

void tst_Application::outOfMemoryEndsInOneLine_data()
{
    // The values have to match the names runOutOfMemory compares with; an unknown one would do
    // nothing there.
    QTest::addColumn<QString>("way");
    // Qt would paint into nothing, with a warning for every control.
    QTest::newRow("a window without memory for its pixels") << u"window"_s;
    // Qt would explain at length that exceptions are not supported.
    QTest::newRow("an allocation failing in Qt's event loop") << u"event loop"_s;
    // The runtime would abort with a message of its own.
    QTest::newRow("an allocation failing on a thread") << u"thread"_s;
}

// A program that runs out of memory ends with one line that says so and a
// failure status. The test runs itself again to be that program.
void tst_Application::outOfMemoryEndsInOneLine()
{
    QFETCH(QString, way);
#if defined(__SANITIZE_ADDRESS__)
    if (way == u"window"_s)
        QSKIP("AddressSanitizer stops at an allocation this large before the program sees it fail");
#endif
    // The variable is set only for the child, and to the row's own value, so the parent passes
    // this by and goes on to start the child.
    if (qEnvironmentVariable("TST_APPLICATION_OUT_OF_MEMORY") == way) {
        runOutOfMemory(way);
        // Reached only if the program survived. The extra line makes the parent's comparison fail,
        // and _Exit leaves without destructors or a Qt Test report.
        std::fputs("the program went on\n", stderr);
        std::_Exit(EXIT_SUCCESS);
    }
    // Qt warns at start of a session without a runtime folder.
    const QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TST_APPLICATION_OUT_OF_MEMORY"_s, way);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    child.setProcessEnvironment(environment);
    // Function and row name form one argument, as in "outOfMemoryEndsInOneLine:an allocation
    // failing on a thread", so the child runs just this row and the spaces need no quoting.
    child.start(QCoreApplication::applicationFilePath(),
        {u"outOfMemoryEndsInOneLine:"_s + QString::fromUtf8(QTest::currentDataTag())});
    QVERIFY2(child.waitForFinished(60000), "the program neither went on nor ended");
    const QString printed = QString::fromUtf8(child.readAllStandardError()).trimmed();
    // Comes before the comparison of the text, so a child ended by a signal is reported together
    // with what it printed.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(printed));
    // Compares the whole error output, so a further warning from Qt or the runtime fails the test
    // as well.
    QCOMPARE(printed, u"tst_application: out of memory."_s);
    QCOMPARE(child.exitCode(), 1);
}

void tst_Application::errorBoxShowsMarkupAsWritten()
{
    ErrorBox box;
    BoxAnswerer answerer(box);
    Application->ShowException(Exception(u"Cannot open /tmp/<b>notes</b>"_s));
    QVERIFY(box.shown);
    QCOMPARE(box.text, u"Cannot open /tmp/<b>notes</b>."_s);
    // The box returns the same text whatever its format, so only the label shows that the tags are
    // not taken as markup.
    QCOMPARE(box.format, Qt::PlainText);
}

void tst_Application::pasteKeysWithEmptyClipboardPasteNothing_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("clipboardEmpty");
    QTest::addColumn<QString>("text");

    QTest::newRow("memo, Ctrl+V") << u"memo"_s << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier) << true
                                  << u"kept"_s;
    QTest::newRow("memo, Shift+Insert") << u"memo"_s << int(Qt::Key_Insert) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                        << true << u"kept"_s;
    // The counterpart to the other rows: it proves that the key press reaches the editor and
    // pastes, so "kept" elsewhere is not just a key that got lost.
    QTest::newRow("memo, Ctrl+V with text to paste")
        << u"memo"_s << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << u"keptpasted"_s;
    QTest::newRow("rich-text editor, Ctrl+V")
        << u"rich"_s << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << u"kept"_s;
    QTest::newRow("line editor, Ctrl+V") << u"line"_s << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                         << true << u"kept"_s;
    QTest::newRow("combo box, Shift+Insert")
        << u"combo"_s << int(Qt::Key_Insert) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << u"kept"_s;
}

// The guard covers the layer's memo and every other Qt text editor a
// control may be made of.
void tst_Application::pasteKeysWithEmptyClipboardPasteNothing()
{
    QFETCH(QString, editor);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, clipboardEmpty);
    QFETCH(QString, text);

    TTestForm form(nullptr);
    ReadForm(&form, uR"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TMemo", "name": "Memo1", "properties": {"WordWrap": false}},
        {"class": "TListBox", "name": "List1"}]})"_s.toUtf8());
    // Owns the editors made without a form and stays empty for the memo, which belongs to the
    // form. The typed functions hold plain pointers, so they are valid only as long as these
    // owners are.
    std::unique_ptr<QWidget> bare;
    QWidget* target = nullptr;
    std::function<QString()> typed;
    if (editor == u"memo") {
        form.Memo1->SetText(u"kept"_s);
        form.Show();
        target = form.Memo1->widget();
        typed = [&form] { return form.Memo1->Text(); };
    } else if (editor == u"rich") {
        auto* edit = new QTextEdit;
        edit->setPlainText(u"kept"_s);
        edit->moveCursor(QTextCursor::End);
        bare.reset(edit);
        typed = [edit] { return edit->toPlainText(); };
    } else if (editor == u"line") {
        auto* edit = new QLineEdit(u"kept"_s);
        bare.reset(edit);
        typed = [edit] { return edit->text(); };
    } else {
        auto* combo = new QComboBox;
        combo->setEditable(true);
        combo->setEditText(u"kept"_s);
        bare.reset(combo);
        typed = [combo] { return combo->currentText(); };
    }
    if (bare) {
        bare->show();
        target = bare.get();
    }
    QVERIFY(QTest::qWaitForWindowExposed(target->window()));
    target->setFocus();
    // Puts the cursor behind "kept", so that pasting gives "keptpasted" and not "pastedkept".
    if (auto* memo = qobject_cast<QPlainTextEdit*>(target))
        memo->moveCursor(QTextCursor::End);

    if (clipboardEmpty)
        emptyTheClipboard();
    else
        QGuiApplication::clipboard()->setText(u"pasted"_s);
    // The key goes to whatever widget holds the focus, as it would from a keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    QCOMPARE(typed(), text);
}

// The menu's paste is offered while there is something to paste, and taken
// back as soon as the clipboard's owner goes, before the user can choose it.
void tst_Application::contextMenuPasteFollowsTheClipboard()
{
    TTestForm form(nullptr);
    ReadForm(&form, uR"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TMemo", "name": "Memo1"}, {"class": "TListBox", "name": "List1"}]})"_s.toUtf8());
    form.Memo1->SetText(u"kept"_s);
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
    // Has to come before the menu is opened, so that its paste starts out enabled.
    QGuiApplication::clipboard()->setText(u"pasted"_s);

    QWidget* viewport = clickTarget(form.Memo1->widget());
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
    // Delivered at once, so the menu is already the active popup when the next line looks for it.
    QApplication::sendEvent(viewport, &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // Found by object name, because the visible text depends on the language.
    QAction* paste = menu->findChild<QAction*>(u"edit-paste"_s);
    QVERIFY(paste);
    QVERIFY(paste->isEnabled());

    emptyTheClipboard();
    // No events are processed in between, so the action has to be disabled by the clipboard's
    // change signal itself.
    QVERIFY(!paste->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
    QCOMPARE(form.Memo1->Text(), u"kept"_s);
    menu->close();
}

// main() below starts the test as a Russian desktop session would.
void tst_Application::qtTextsFollowTheUsersLanguage()
{
    QPlainTextEdit editor;
    // The caller owns this menu. Declared after the editor, it is destroyed before it.
    const std::unique_ptr<QMenu> menu(editor.createStandardContextMenu());
    const QAction* paste = menu->findChild<QAction*>(u"edit-paste"_s);
    QVERIFY(paste);
    // Qt may put the shortcut behind a tab in the action's text; only the part before the tab is
    // compared, with "&" marking the access key.
    QCOMPARE(paste->text().section(u'\t', 0, 0), u"В&ставить"_s);
}

int main(int argc, char** argv)
{
    // A Russian desktop session; which locales the C library has been given
    // does not matter to Qt, which reads the names.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        qunsetenv(name);
    // The variables removed above would take precedence over LANG. All this has to happen before
    // the QApplication is made, and child processes inherit it.
    qputenv("LANG", "ru_RU.UTF-8");
    QApplication application(argc, argv);
    tst_Application test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
