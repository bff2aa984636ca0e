/*
 * Drives the password form with synthetic keys and clicks and compares what it enables, focuses
 * and shows with what is expected; two tests run a PasswordCheck alone, without the form. Around
 * each test row the form is opened on a configuration file and closed again, and both the helpers
 * and the tests reach it through the global Form1. Keys go to the focused widget, the form starts
 * a check of Edit1's text beside the event loop, and settle waits for its answer before state is
 * read. The configuration path therefore has to be set before the form opens, and the check has to
 * be idle before a state that depends on its answer is compared.
 */
#include "PasswordCheck.h"
#include "Unit1.h"

#include "support/AccessibleNames.h"
#include "support/ProgramFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The text that unlocks the form on the shipped configuration. HeldCheck's verdict and the Argon2i
// row below spell it out again as bytes, the latter with its length of 6, so a change here has to
// be made there too.
const QString Expected = u"Varnok"_s;

// The form's four states, told apart by what is enabled; the new-password
// fields and their labels always move together.
QString state()
{
    // Edit2 stands for the group. If Edit3 or one of the two labels differs from it, the answer is
    // "inconsistent", a text no test expects, so the comparison fails and shows why.
    const bool fields = Form1->Edit2->Enabled();
    if (Form1->Edit3->Enabled() != fields || Form1->Label2->Enabled() != fields || Form1->Label3->Enabled() != fields)
        return u"inconsistent"_s;
    // Read apart from the fields, since OK can stay enabled while they are locked: after makeReady
    // and one wrong character, fields is false and ok is true, which gives "Locked with OK".
    const bool ok = Form1->Button1->Enabled();
    if (fields)
        return ok ? u"Ready"_s : u"Unlocked"_s;
    return ok ? u"Locked with OK"_s : u"Locked"_s;
}

// Null when no widget of the application has the keyboard focus; focusedName reports that as
// "nothing".
QWidget* focused()
{
    return QApplication::focusWidget();
}

// Waits for the answer to the check of Edit1's text, which runs beside the
// event loop.
void settle()
{
    // Found by type among the form's child objects, so the form needs no accessor for it.
    auto* check = Form1->findChild<PasswordCheck*>();
    // A failure here returns from settle alone: it is recorded, but the test that called goes on
    // with its next line.
    QVERIFY(check);
    // Events are processed while this waits, which is what lets the answer arrive. With no check
    // under way it passes at once.
    QTRY_VERIFY_WITH_TIMEOUT(!check->Busy(), 60000);
}

// What to do once the keys are sent: wait for the check of the text they
// leave, or go on at once, no event processed since the first key.
enum class Then { Settle, GoOn };

// Keys go to whichever widget has the keyboard focus, as a real keyboard's
// would; any character can be typed, Cyrillic included.
void type(const QString& text, Then then = Then::Settle)
{
    for (QChar c : text) {
        // Qt's key codes for ASCII letters are those of the upper-case letters, so "a" is sent as
        // Key_A with the text "a". A Cyrillic letter has no such code here and goes as
        // Key_unknown; its text alone carries the character.
        const QChar upper = c.toUpper();
        const Qt::Key key = upper.unicode() < 0x80 ? Qt::Key(upper.unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, focused(), key, QString(c), Qt::NoModifier);
    }
    // One wait after the last character is enough, as the callers compare the state for the whole
    // text and not for its prefixes.
    if (then == Then::Settle)
        settle();
}

// For keys that are more than a character: Tab, Enter, Esc, Backspace and shortcuts. Many of them
// change no text, and settle then returns without waiting.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Then then = Then::Settle)
{
    QTest::keyClick(focused(), key, modifiers);
    if (then == Then::Settle)
        settle();
}

// The point lies inside the smallest control clicked here, a button of 75 by 25. Unlike type and
// press, this does not wait for a check.
void click(TWinControl* control)
{
    QTest::mouseClick(control->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

// The control that has the focus, by name.
QString focusedName()
{
    // Compares widgets, as the focus is known to Qt by widget and to the tests by control name. A
    // focused widget outside this list, such as one in a message box, gives "another widget".
    for (TWinControl* control : Form1->tabOrderedDescendants()) {
        if (control->widget() == focused())
            return control->Name();
    }
    return focused() ? u"another widget"_s : u"nothing"_s;
}

// Lets a data row name a control by its text, since rows are made before init has opened the form
// they are for. Null if the name is unknown or belongs to something that is not a TWinControl.
TWinControl* control(const QString& name)
{
    return qobject_cast<TWinControl*>(Form1->FindComponent(name));
}

} // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each row. A slot ending in
// _data supplies the rows of the test it is named after and runs before init does.
class tst_Pwdform : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAsDesigned();
    void passwordTypedOneCharacterAtATime();
    void aKeystrokeNeverWaitsForTheCheck();
    void checksTakeTheLatestTextOnly();
    void aCheckIsNeverWaitedFor();
    void otherTextsStayLocked_data();
    void otherTextsStayLocked();
    void lockingKeepsTheNewEntriesAndOk();
    void okNeedsEqualEntriesThatAreNotEmpty();
    void tabOrderSkipsDisabledControls_data();
    void tabOrderSkipsDisabledControls();
    void enterAndSpace_data();
    void enterAndSpace();
    void escFromEveryControl_data();
    void escFromEveryControl();
    void disabledFocusPassesOn();
    void defaultButtonLook();
    void accessibility();
    void accessibleNames_data();
    void accessibleNames();
    void configuration_data();
    void configuration();
    void aCheckThatCannotRunSaysSoOnce();

private:
    // Types the expected password and equal new entries, leaving the focus
    // in Edit3.
    void makeReady();
    void openForm(const QString& configuration);

    // One fixture serves the whole run: started once in initTestCase, then opened and closed for
    // each row. It also gathers the error boxes the program shows.
    ProgramFixture<TForm1> m_program{Form1};
};

void tst_Pwdform::initTestCase()
{
    m_program.start();
}

void tst_Pwdform::openForm(const QString& configuration)
{
    // Set before the form opens, because the form is expected to have read the file, and
    // complained about it if need be, by the time open returns.
    TForm1::configurationFile = configuration;
    m_program.open();
}

void tst_Pwdform::init()
{
    // These open the form on a configuration of their own, or need none.
    static const QByteArrayList ownConfiguration
        = {"configuration", "aCheckThatCannotRunSaysSoOnce", "checksTakeTheLatestTextOnly", "aCheckIsNeverWaitedFor"};
    // Compared by name, so a test renamed above has to be renamed in the list as well; otherwise
    // the form would first be opened on the shipped file.
    if (!ownConfiguration.contains(QTest::currentTestFunction()))
        openForm(QStringLiteral(SHIPPED_CONFIGURATION));
}

// Runs after the tests of PasswordCheck alone too, where no form was opened, so close has to
// accept that.
void tst_Pwdform::cleanup()
{
    m_program.close();
}

void tst_Pwdform::makeReady()
{
    Form1->Edit1->SetFocus();
    type(Expected);
    // Reaches Edit2 only because type has waited for the unlocking. While the form is locked, Tab
    // would skip the disabled fields and land on Button2.
    press(Qt::Key_Tab);
    type(u"новый"_s);
    press(Qt::Key_Tab);
    type(u"новый"_s);
    // A failure here or below leaves makeReady but not its caller, which goes on with the form as
    // it is.
    QCOMPARE(state(), u"Ready"_s);
    QCOMPARE(focusedName(), u"Edit3"_s);
}

void tst_Pwdform::formAsDesigned()
{
    QWidget* window = Form1->widget();
    QCOMPARE(window->windowTitle(), u"Изменение пароля"_s);
    QCOMPARE(window->pos(), QPoint(0, 0));
    // That is 231 by 253, which holds the lowest button, ending at 216 + 25 = 241, and the
    // rightmost, ending at 144 + 75 = 219.
    QCOMPARE(window->size(), QSize(239 - 8, 287 - 34));
    // A maximum above the opening width means that the window can be enlarged, not that its size
    // is fixed.
    QVERIFY(window->maximumSize().width() > 239);
    QCOMPARE(QApplication::style()->name().toLower(), u"windows"_s);

    // The caption is compared for buttons only and stays empty for the edits.
    struct Expectation {
        TControl* control;
        QRect bounds;
        QString caption;
    };
    const QList<Expectation> controls = {
        {Form1->Edit1, {8, 40, 209, 21}, {}},
        {Form1->Edit2, {8, 104, 209, 21}, {}},
        {Form1->Edit3, {8, 168, 209, 21}, {}},
        {Form1->Button1, {8, 216, 75, 25}, u"ОК"_s},
        {Form1->Button2, {144, 216, 75, 25}, u"Отмена"_s},
    };
    for (const Expectation& e : controls) {
        QCOMPARE(e.control->widget()->geometry(), e.bounds);
        QCOMPARE(e.control->Parent(), Form1);
        if (auto* button = qobject_cast<TButton*>(e.control))
            QCOMPARE(button->Caption(), e.caption);
    }
    // Spelled as code points because the Cyrillic letters look just like Latin "OK"; a caption in
    // the wrong alphabet would be invisible in the source.
    QCOMPARE(Form1->Button1->Caption(), QString(QChar(0x041E)) + QChar(0x041A));
    QVERIFY(Form1->Button1->Default() && !Form1->Button1->Cancel());
    QVERIFY(Form1->Button2->Cancel() && !Form1->Button2->Default());
    // The results the form closes with: 1 for OK and 2 for cancel. While it is open the tests
    // expect 0.
    QCOMPARE(Form1->Button1->ModalResult(), 1);
    QCOMPARE(Form1->Button2->ModalResult(), 2);

    // Labels keep their place and size to their captions.
    const QList<std::tuple<TLabel*, QString, QPoint, TEdit*>> labels = {
        {Form1->Label1, u"Пароль:"_s, {8, 16}, Form1->Edit1},
        {Form1->Label2, u"Новый пароль:"_s, {8, 80}, Form1->Edit2},
        {Form1->Label3, u"Введите новый пароль еще раз:"_s, {8, 144}, Form1->Edit3},
    };
    for (const auto& [label, caption, place, edit] : labels) {
        QCOMPARE(label->Caption(), caption);
        QCOMPARE(label->widget()->pos(), place);
        QCOMPARE(label->FocusControl(), edit);
        const QFontMetrics metrics(label->widget()->font());
        const int advance = metrics.horizontalAdvance(caption);
        // One pixel of play, for a width rounded up from a fraction: for an advance of 40 both 40
        // and 41 pass.
        QVERIFY(label->Width() >= advance && label->Width() <= advance + 1);
        QCOMPARE(label->Height(), metrics.height());
    }

    QCOMPARE(state(), u"Locked"_s);
    // Many tests rely on this and type the password without setting the focus first.
    QCOMPARE(focusedName(), u"Edit1"_s);

    // Masked input: one "@" a character, the real text for the program.
    type(u"Vaр"_s);
    auto* line = qobject_cast<QLineEdit*>(Form1->Edit1->widget());
    // The mask is judged by what the line edit displays, and the text below by what the control
    // hands the program. The sample mixes Latin and Cyrillic, so both kinds count as one mask
    // each.
    QCOMPARE(line->displayText(), u"@@@"_s);
    QCOMPARE(Form1->Edit1->Text(), u"Vaр"_s);
}

void tst_Pwdform::passwordTypedOneCharacterAtATime()
{
    // The state is compared before each character is typed, so the empty text and the prefixes of
    // one to five characters are all found locked, and the sixth character unlocks.
    for (qsizetype i = 0; i < Expected.size(); ++i) {
        QCOMPARE(state(), u"Locked"_s);
        type(Expected.at(i));
    }
    QCOMPARE(state(), u"Unlocked"_s);
    type(u"k"_s);
    QCOMPARE(state(), u"Locked"_s);
    press(Qt::Key_Backspace);
    QCOMPARE(state(), u"Unlocked"_s);
}

void tst_Pwdform::aKeystrokeNeverWaitsForTheCheck()
{
    // The check's answer comes through the event loop, so none can come
    // while keys are sent with no event processed between them.
    type(Expected, Then::GoOn);
    // The text is already complete, but its answer has not been delivered yet.
    QCOMPARE(state(), u"Locked"_s);
    settle();
    QCOMPARE(state(), u"Unlocked"_s);
    // A wrong text locks at once, before its check.
    type(u"x"_s, Then::GoOn);
    QCOMPARE(state(), u"Locked"_s);
    // The answer for a text that has changed since unlocks nothing...
    press(Qt::Key_Backspace, Qt::NoModifier, Then::GoOn);
    type(u"x"_s, Then::GoOn);
    settle();
    QCOMPARE(state(), u"Locked"_s);
    // ... and the text typed last is answered, whatever ran before it.
    press(Qt::Key_Backspace, Qt::NoModifier, Then::GoOn);
    type(u"x"_s, Then::GoOn);
    press(Qt::Key_Backspace, Qt::NoModifier, Then::GoOn);
    settle();
    QCOMPARE(state(), u"Unlocked"_s);
}

namespace {

// A check that runs until the test lets it finish, noting each text it is
// given. One that is never let go gives up after a minute, so that a
// fault fails the test rather than hanging it.
struct HeldCheck {
    // Three counters order the two threads: entered rises when a check has begun, released lets
    // one check go on, and left rises when one is about to return. The mutex guards texts, which
    // the check's thread writes and the test's thread reads.
    QSemaphore entered;
    QSemaphore released;
    QSemaphore left;
    QMutex mutex;
    QByteArrayList texts;

    static PasswordCheck::Function function(const std::shared_ptr<HeldCheck>& held)
    {
        // The shared pointer is captured by value, so the semaphores outlive the test's own use of
        // them, and its use count later tells whether the check has let go.
        return [held](QByteArrayView typed) {
            {
                // Locked for this one line and not during the wait below, or seen would block for
                // as long as the check is held.
                const QMutexLocker lock(&held->mutex);
                held->texts << typed.toByteArray();
            }
            // Comes after the text is noted, so a test that has acquired entered will find that
            // text in seen.
            held->entered.release();
            // The result is not looked at: let go or timed out, the check goes on to its verdict.
            held->released.tryAcquire(1, 60000);
            held->left.release();
            return ExpectedPassword::Verdict{
                typed == "Varnok" ? ExpectedPassword::Outcome::Match : ExpectedPassword::Outcome::Mismatch, {}};
        };
    }
    // Returns a copy made under the lock, which the caller can compare while checks go on.
    QByteArrayList seen()
    {
        const QMutexLocker lock(&mutex);
        return texts;
    }
};

} // namespace

void tst_Pwdform::checksTakeTheLatestTextOnly()
{
    const auto held = std::make_shared<HeldCheck>();
    PasswordCheck check(HeldCheck::function(held));
    QList<ExpectedPassword::Outcome> answers;
    connect(&check, &PasswordCheck::Finished, this,
        [&](const ExpectedPassword::Verdict& verdict) { answers << verdict.outcome; });

    // The texts typed while "V" is checked replace one another: only the
    // last is checked next, and only its answer is given.
    check.Start(u"V"_s);
    // Makes sure the first text is really being checked before others follow. Started too early,
    // they could replace it, and the list of texts seen would differ from run to run.
    QVERIFY(held->entered.tryAcquire(1, 60000));
    // Five starts, for the lengths 2 to 6, while the first check is held.
    for (qsizetype length = 2; length <= Expected.size(); ++length)
        check.Start(Expected.left(length));
    QVERIFY(check.Busy());
    held->released.release();
    // A second entry proves that the first check has returned. Events are then processed so that
    // an answer for it would show up in answers, which has to stay empty.
    QVERIFY(held->entered.tryAcquire(1, 60000));
    QCoreApplication::processEvents();
    QCOMPARE(answers, QList<ExpectedPassword::Outcome>());
    held->released.release();
    QTRY_VERIFY_WITH_TIMEOUT(!check.Busy(), 60000);
    QCOMPARE(answers, QList{ExpectedPassword::Outcome::Match});
    // Of the six texts started, the first and the last were checked and the four between were not.
    QCOMPARE(held->seen(), (QByteArrayList{"V", "Varnok"}));

    // Back to the text being checked: that check answers, and the text
    // typed between is never checked.
    answers.clear();
    check.Start(u"Varnok"_s);
    QVERIFY(held->entered.tryAcquire(1, 60000));
    check.Start(u"Varnokx"_s);
    check.Start(u"Varnok"_s);
    // One release is enough for three starts, because a single check serves the first and the
    // third.
    held->released.release();
    QTRY_VERIFY_WITH_TIMEOUT(!check.Busy(), 60000);
    QCOMPARE(answers, QList{ExpectedPassword::Outcome::Match});
    // The next text is the next checked.
    check.Start(u"x"_s);
    QVERIFY(held->entered.tryAcquire(1, 60000));
    held->released.release();
    QTRY_VERIFY_WITH_TIMEOUT(!check.Busy(), 60000);
    // The list runs over the whole test: the longer text typed between is absent, and the expected
    // one appears a second time for the second round only.
    QCOMPARE(held->seen(), (QByteArrayList{"V", "Varnok", "Varnok", "x"}));
}

void tst_Pwdform::aCheckIsNeverWaitedFor()
{
    const auto held = std::make_shared<HeldCheck>();
    // Held by a pointer so that it can be destroyed in the middle of the test.
    auto check = std::make_unique<PasswordCheck>(HeldCheck::function(held));
    bool answered = false;
    connect(check.get(), &PasswordCheck::Finished, this, [&] { answered = true; });
    check->Start(Expected);
    QVERIFY(held->entered.tryAcquire(1, 60000));
    // Gives the check a text waiting behind the running one, which must be dropped along with it.
    check->Start(u"x"_s);
    // Gone while its check runs, and that check is still running.
    check.reset();
    // Zero shows that the destructor returned while the function was still held. Had it waited for
    // the check, the function would have given up after its minute and left would be 1.
    QCOMPARE(held->left.available(), 0);
    // The check ends later, and its answer goes nowhere; the thread ends
    // with it, letting go of everything it held, the text waiting behind
    // it unchecked.
    held->released.release();
    QVERIFY(held->left.tryAcquire(1, 60000));
    // The count falls to 1, the test's own pointer, once the function and its captured copy are
    // gone.
    QTRY_COMPARE_WITH_TIMEOUT(held.use_count(), 1, 60000);
    // Gives a late answer its chance to be delivered before the test claims that none came.
    QCoreApplication::processEvents();
    QVERIFY(!answered);
    QCOMPARE(held->seen(), QByteArrayList{"Varnok"});
}

void tst_Pwdform::otherTextsStayLocked_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("lower case") << u"varnok"_s;
    QTest::newRow("upper case") << u"VARNOK"_s;
    QTest::newRow("one letter's case") << u"VarnoK"_s;
    QTest::newRow("trailing space") << u"Varnok "_s;
    QTest::newRow("leading space") << u" Varnok"_s;
    // Two of its letters have to stay Cyrillic. Retyped in Latin, the row would hold the expected
    // password and unlock the form.
    QTest::newRow("Cyrillic look-alikes") << u"Vаrnоk"_s;
}

void tst_Pwdform::otherTextsStayLocked()
{
    QFETCH(QString, text);
    // Pasted, so that every prefix of the text is not tried on the way.
    QApplication::clipboard()->setText(text);
    press(Qt::Key_V, Qt::ControlModifier);
    // Shows that the paste arrived; an empty field would be locked as well and prove nothing.
    QCOMPARE(Form1->Edit1->Text(), text);
    QCOMPARE(state(), u"Locked"_s);
}

void tst_Pwdform::lockingKeepsTheNewEntriesAndOk()
{
    makeReady();
    click(Form1->Edit1);
    QCOMPARE(focusedName(), u"Edit1"_s);
    // Wherever the click has put the cursor, one more character makes the text wrong, and the
    // Backspace below takes away just that one.
    type(u"x"_s);
    QCOMPARE(state(), u"Locked with OK"_s);
    QCOMPARE(Form1->Edit2->Text(), u"новый"_s);
    QCOMPARE(Form1->Edit3->Text(), u"новый"_s);
    press(Qt::Key_Backspace);
    QCOMPARE(state(), u"Ready"_s);
    QCOMPARE(Form1->Edit2->Text(), u"новый"_s);
    QCOMPARE(Form1->Edit3->Text(), u"новый"_s);

    type(u"y"_s);
    QCOMPARE(state(), u"Locked with OK"_s);
    click(Form1->Button1);
    QVERIFY(!Form1->widget()->isVisible());
    QCOMPARE(Form1->ModalResult(), 1);
}

void tst_Pwdform::okNeedsEqualEntriesThatAreNotEmpty()
{
    type(Expected);
    press(Qt::Key_Tab);
    // Typing and erasing makes Edit2 change back to empty, so the state compared is one reached by
    // editing and not merely the one found on unlocking.
    type(u"a"_s);
    press(Qt::Key_Backspace);
    // Both empty, hence equal, and still OK stays disabled.
    QCOMPARE(Form1->Edit2->Text(), QString());
    QCOMPARE(Form1->Edit3->Text(), QString());
    QCOMPARE(state(), u"Unlocked"_s);

    // Edit3 first, then Edit2 catches up on its last keystroke.
    click(Form1->Edit3);
    type(u"ab"_s);
    click(Form1->Edit2);
    // Edit2 now goes through "a", "ab" and "abc" against "ab" in Edit3: unequal, equal and unequal
    // again.
    type(u"a"_s);
    QCOMPARE(state(), u"Unlocked"_s);
    type(u"b"_s);
    QCOMPARE(state(), u"Ready"_s);
    type(u"c"_s);
    QCOMPARE(state(), u"Unlocked"_s);
}

void tst_Pwdform::tabOrderSkipsDisabledControls_data()
{
    // The stage is the text state returns. Both lists start from Edit1 without naming it and end
    // with it, as the order wraps round: when locked, Tab goes to Button2 and then back to Edit1.
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QStringList>("forward");
    QTest::addColumn<QStringList>("backward");
    QTest::newRow("locked") << u"Locked"_s << QStringList{u"Button2"_s, u"Edit1"_s}
                            << QStringList{u"Button2"_s, u"Edit1"_s};
    QTest::newRow("unlocked") << u"Unlocked"_s << QStringList{u"Edit2"_s, u"Edit3"_s, u"Button2"_s, u"Edit1"_s}
                              << QStringList{u"Button2"_s, u"Edit3"_s, u"Edit2"_s, u"Edit1"_s};
    QTest::newRow("ready") << u"Ready"_s << QStringList{u"Edit2"_s, u"Edit3"_s, u"Button1"_s, u"Button2"_s, u"Edit1"_s}
                           << QStringList{u"Button2"_s, u"Button1"_s, u"Edit3"_s, u"Edit2"_s, u"Edit1"_s};
    QTest::newRow("locked with OK") << u"Locked with OK"_s << QStringList{u"Button1"_s, u"Button2"_s, u"Edit1"_s}
                                    << QStringList{u"Button2"_s, u"Button1"_s, u"Edit1"_s};
}

void tst_Pwdform::tabOrderSkipsDisabledControls()
{
    QFETCH(QString, stage);
    QFETCH(QStringList, forward);
    QFETCH(QStringList, backward);
    if (stage == u"Unlocked")
        type(Expected);
    if (stage == u"Ready" || stage == u"Locked with OK")
        makeReady();
    // makeReady leaves the focus in Edit3, while the lists count from Edit1. The extra character
    // for the fourth stage has to go into Edit1 too, so this comes first.
    Form1->Edit1->SetFocus();
    if (stage == u"Locked with OK")
        type(u"x"_s);
    // Confirms the setup, so that a wrong walk below is not put down to the tab order.
    QCOMPARE(state(), stage);

    QStringList visited;
    // As many presses as names listed, the last of them returning to Edit1, where the backward
    // walk then begins.
    for (qsizetype i = 0; i < forward.size(); ++i) {
        press(Qt::Key_Tab);
        visited << focusedName();
    }
    QCOMPARE(visited, forward);
    visited.clear();
    for (qsizetype i = 0; i < backward.size(); ++i) {
        // Qt reports Shift+Tab as a key of its own, Backtab, with Shift still held.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        visited << focusedName();
    }
    QCOMPARE(visited, backward);
}

void tst_Pwdform::enterAndSpace_data()
{
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modalResult");

    QTest::newRow("Enter in a field presses OK") << true << u"Edit3"_s << int(Qt::Key_Return) << 1;
    QTest::newRow("keypad Enter in a field presses OK") << true << u"Edit1"_s << int(Qt::Key_Enter) << 1;
    QTest::newRow("Enter on the focused cancel button") << true << u"Button2"_s << int(Qt::Key_Return) << 2;
    QTest::newRow("Enter on the focused OK button") << true << u"Button1"_s << int(Qt::Key_Return) << 1;
    QTest::newRow("Space on the focused cancel button") << true << u"Button2"_s << int(Qt::Key_Space) << 2;
    QTest::newRow("Space on the focused OK button") << true << u"Button1"_s << int(Qt::Key_Space) << 1;
    // With no button to take the key, the result stays 0 and the form stays open.
    QTest::newRow("Enter while OK is disabled") << false << u"Edit2"_s << int(Qt::Key_Return) << 0;
}

void tst_Pwdform::enterAndSpace()
{
    QFETCH(bool, ready);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modalResult);
    if (ready) {
        makeReady();
    } else {
        // Edit2 holds "a" and Edit3 nothing, so the fields are enabled and OK is not.
        type(Expected);
        press(Qt::Key_Tab);
        type(u"a"_s);
    }
    control(focus)->SetFocus();
    const QString text = Form1->Edit2->Text();
    press(Qt::Key(key));
    QCOMPARE(Form1->ModalResult(), modalResult);
    // A result of 0 means the form is still open; 1 or 2 means that it has closed.
    QCOMPARE(Form1->widget()->isVisible(), modalResult == 0);
    // A key a button took types nothing.
    QCOMPARE(Form1->Edit2->Text(), text);
}

void tst_Pwdform::escFromEveryControl_data()
{
    QTest::addColumn<QString>("focus");
    for (const QString& name : {u"Edit1"_s, u"Edit2"_s, u"Edit3"_s, u"Button1"_s, u"Button2"_s})
        QTest::newRow(qPrintable(name)) << name;
}

void tst_Pwdform::escFromEveryControl()
{
    QFETCH(QString, focus);
    // The Ready state is the one in which all five controls are enabled and can take the focus.
    makeReady();
    control(focus)->SetFocus();
    press(Qt::Key_Escape);
    QCOMPARE(Form1->ModalResult(), 2);
    QVERIFY(!Form1->widget()->isVisible());
}

void tst_Pwdform::disabledFocusPassesOn()
{
    makeReady();
    Form1->Edit2->SetFocus();
    // Disabled directly rather than by locking, which leaves Edit3 enabled to receive the focus.
    Form1->Edit2->SetEnabled(false);
    QCOMPARE(focusedName(), u"Edit3"_s);
    // Locking while Edit3 has the focus moves it on to the next control
    // that is still enabled.
    Form1->Edit1->SetText(u"x"_s);
    QCOMPARE(state(), u"Locked with OK"_s);
    // Button1 and not Button2, since OK stays enabled when the form locks.
    QCOMPARE(focusedName(), u"Button1"_s);
}

void tst_Pwdform::defaultButtonLook()
{
    auto* ok = qobject_cast<QPushButton*>(Form1->Button1->widget());
    auto* cancel = qobject_cast<QPushButton*>(Form1->Button2->widget());
    // OK is the default even while it is disabled. The mark moves to cancel only while that button
    // has the focus, and comes back when the focus goes to OK or to a field.
    QVERIFY(ok->isDefault() && !cancel->isDefault());
    makeReady();
    QVERIFY(ok->isDefault() && !cancel->isDefault());
    Form1->Button2->SetFocus();
    QVERIFY(!ok->isDefault() && cancel->isDefault());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusedName(), u"Button1"_s);
    QVERIFY(ok->isDefault() && !cancel->isDefault());
    Form1->Edit1->SetFocus();
    QVERIFY(ok->isDefault() && !cancel->isDefault());
}

void tst_Pwdform::accessibility()
{
    // Puts part of the password into Edit1, so that there is something to look for in what the
    // fields tell a screen reader. Four characters leave the form locked, which the disabled
    // states below rely on.
    type(u"Varn"_s);
    const QList<std::pair<TEdit*, QString>> edits = {
        {Form1->Edit1, u"Пароль:"_s},
        {Form1->Edit2, u"Новый пароль:"_s},
        {Form1->Edit3, u"Введите новый пароль еще раз:"_s},
    };
    for (const auto& [edit, name] : edits) {
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(edit->widget());
        QVERIFY(field);
        QCOMPARE(field->role(), QAccessible::EditableText);
        QCOMPARE(field->text(QAccessible::Name), name);
        QVERIFY(field->state().passwordEdit);
        // The flag is an integer bit-field; converting it gives QCOMPARE two values of the same
        // type.
        QCOMPARE(bool(field->state().disabled), !edit->Enabled());
        QVERIFY(!field->text(QAccessible::Value).contains(u"Varn"_s));
        // The text interface is optional, and a second way by which the typed text could be read
        // out.
        if (QAccessibleTextInterface* text = field->textInterface())
            QVERIFY(!text->text(0, text->characterCount()).contains(u"Varn"_s));
    }
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(Form1->Label2->widget());
    QCOMPARE(label->role(), QAccessible::StaticText);
    QCOMPARE(label->text(QAccessible::Name), u"Новый пароль:"_s);
    QVERIFY(label->state().disabled);

    QAccessibleInterface* ok = QAccessible::queryAccessibleInterface(Form1->Button1->widget());
    QAccessibleInterface* cancel = QAccessible::queryAccessibleInterface(Form1->Button2->widget());
    QCOMPARE(ok->role(), QAccessible::Button);
    QCOMPARE(ok->text(QAccessible::Name), u"ОК"_s);
    QCOMPARE(cancel->text(QAccessible::Name), u"Отмена"_s);
    QVERIFY(ok->state().disabled && ok->state().defaultButton);
    QVERIFY(!cancel->state().disabled && !cancel->state().defaultButton);
}

void tst_Pwdform::configuration_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");

    QFile shipped(QStringLiteral(SHIPPED_CONFIGURATION));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    // Takes the second line, so the shipped file has to keep its section name on the first and the
    // quoted hash right below it.
    const QByteArray line = shipped.readAll().split('\n').value(1);
    QVERIFY(line.startsWith("Hash=\"$argon2id$"));
    // Drops the six characters of Hash=" at the front and the closing quote at the end.
    const QByteArray hash = line.mid(6).chopped(1);
    // sodium_init returns 0 the first time and 1 when already done; only -1 is a failure.
    QVERIFY(sodium_init() >= 0);
    // The size libsodium asks for, with room for the ending NUL. The hash is made here at the
    // lowest costs, as the shipped one is of the other kind, Argon2id.
    char argon2i[crypto_pwhash_argon2i_STRBYTES];
    QVERIFY(crypto_pwhash_argon2i_str(
                argon2i, "Varnok", 6, crypto_pwhash_argon2i_OPSLIMIT_MIN, crypto_pwhash_argon2i_MEMLIMIT_MIN)
        == 0);

    // A null content stands for no file at all, "/" for a folder in its
    // place, "|" for a FIFO that nothing writes to.
    QTest::newRow("no file") << QByteArray() << u"the file does not exist"_s;
    QTest::newRow("a folder") << "/"_ba << u"the file cannot be read"_s;
    QTest::newRow("a FIFO") << "|"_ba << u"the file cannot be read"_s;
    const QByteArray valid = "[Password]\nHash=\"" + hash + "\"\n";
    // What is left of the limit after a valid file. With room + 1 zeros the file has 4097 bytes,
    // one too many; in the comment row the semicolon, room - 2 letters and the line end fill it to
    // exactly 4096.
    const qsizetype room = ExpectedPassword::MaxFileBytes - valid.size();
    QTest::newRow("a valid hash, then zeros beyond the size allowed")
        << valid + QByteArray(room + 1, '\0') << u"the file is 4097 bytes long, more than the 4096 bytes allowed"_s;
    QTest::newRow("a comment up to the size allowed") << valid + ';' + QByteArray(room - 2, 'x') + '\n' << QString();
    QTest::newRow("not an INI file") << "[Password\nHash=" + hash << u"the file is not a valid INI file"_s;
    QTest::newRow("no section") << "Hash=\"" + hash + '"' << u"[Password] is missing"_s;
    // Differs from a valid file in the case of one letter: the key is matched exactly.
    QTest::newRow("no key") << "[Password]\nhash=\"" + hash + '"' << u"[Password] is missing"_s;
    QTest::newRow("empty") << "[Password]\nHash=\n"_ba << u"[Password] is empty"_s;
    QTest::newRow("the password in the clear")
        << "[Password]\nHash=Varnok\n"_ba << u"[Password] is not an Argon2 password hash"_s;
    QTest::newRow("cut short") << "[Password]\nHash=\"" + hash.chopped(10) + '"'
                               << u"[Password] is not an Argon2 password hash"_s;
    // Damaged tags that still decode.
    QTest::newRow("tag cut by three characters") << "[Password]\nHash=\"" + hash.chopped(3) + '"'
                                                 << u"[Password] is damaged: its tag is 30 bytes long, not 32"_s;
    QTest::newRow("tag with one character added")
        << "[Password]\nHash=\"" + hash + "A\"" << u"[Password] is damaged: its tag is 33 bytes long, not 32"_s;
    QTest::newRow("given twice") << valid + "Hash=\"" + hash + "\"\n" << u"[Password] is given 2 times"_s;
    QTest::newRow("given again in a second [Password] section")
        << valid + "[Other]\nHash=x\n[Password]\nHash=\"" + hash + '"' << u"[Password] is given 2 times"_s;
    // In Qt's INI format a backslash in a key separates groups and [General] adds no group name,
    // so this is the same key as Hash under [Password].
    QTest::newRow("given again as Password\\Hash")
        << "[General]\nPassword\\Hash=\"" + hash + "\"\n" + valid << u"[Password] is given 2 times"_s;
    // mid(11) drops the section line and its line end, so the commented hash and the valid one
    // stand in a single section.
    QTest::newRow("an old hash commented out") << "[Password]\n;Hash=\"" + hash + "\"\n" + valid.mid(11) << QString();
    QTest::newRow("another algorithm")
        << "[Password]\nHash=$2y$10$abcdefghijklmnopqrstuu5Z5rF5n8hHkXwrPFG0iJ3nV0Jx0QqkW\n"_ba
        << u"[Password] is not an Argon2 password hash"_s;
    // A hash that asks too much of each check is refused before any check.
    const auto withCosts = [&](const QByteArray& costs) {
        // A copy, since replace changes its array in place. The shipped hash has to carry exactly
        // these costs, or nothing is replaced and the rows expecting an error fail.
        QByteArray changed = hash;
        return "[Password]\nHash=\"" + changed.replace("m=19456,t=2", costs) + '"';
    };
    // One KiB above the limit, which is 1 GiB.
    QTest::newRow("more memory than allowed") << withCosts(
        "m=1048577,t=2") << u"asks for 1048577 KiB of memory for each check, more than the 1048576 KiB allowed"_s;
    QTest::newRow("more passes than allowed")
        << withCosts("m=19456,t=9") << u"asks for 9 passes for each check, more than the 8 allowed"_s;
    // Found by fuzzing: libsodium reads the hash up to a NUL, so costs
    // written after one must not stand in for the costs it computes with.
    QTest::newRow("costs hidden behind a NUL") << withCosts("m=4561111,t=2").chopped(1)
            + QByteArray("\0$m=19,t=2\"", 11) << u"[Password] is not an Argon2 password hash"_s;
    // The check computes the tag itself, which it can for hashes of the
    // shape libsodium writes.
    QTest::newRow("four lanes") << "[Password]\nHash=\"" + QByteArray(hash).replace(",p=1$", ",p=4$") + '"'
                                << u"asks for 4 lanes; only hashes of one lane"_s;
    // The inner search finds the "$" before the tag, the outer one the "$" before the salt. What
    // lies between is replaced by 11 characters, which are 8 bytes in unpadded base64, and the tag
    // is put back after them.
    QTest::newRow("an 8-byte salt") << "[Password]\nHash=\""
            + hash.left(hash.lastIndexOf('$', hash.lastIndexOf('$') - 1) + 1) + "c29tZXNhbHQ"
            + hash.mid(hash.lastIndexOf('$'))
            + '"' << u"has a salt of 8 bytes; only hashes with a salt of 16 bytes"_s;
    QTest::newRow("Argon2i with two passes") << "[Password]\nHash=\"" + QByteArray(argon2i).replace(",t=3,", ",t=2,")
            + '"' << u"asks for 2 passes of Argon2i; the check needs at least 3"_s;
    // The hash has commas, which in Qt's INI format split an unquoted value into a list; it has to
    // be accepted all the same.
    QTest::newRow("unquoted, as the argon2 command prints it") << "[Password]\nHash=" + hash + '\n' << QString();
    QTest::newRow("Argon2i") << "[Password]\nHash=\"" + QByteArray(argon2i) + "\"\n" << QString();
}

void tst_Pwdform::configuration()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"pwdform.ini"_s);
    // The two markers are looked for first. After them isNull, not isEmpty, decides, so that just
    // the row without content leaves the path with no file.
    if (content == "/") {
        QVERIFY(QDir(folder.path()).mkdir(u"pwdform.ini"_s));
    } else if (content == "|") {
        // Opening a FIFO to read normally blocks until something opens it to write, so a program
        // that did so here would hang instead of reporting the error.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (!content.isNull()) {
        // Lives in this block only: its destructor closes it, so the content is written out before
        // openForm has it read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    openForm(path);
    // A failure inside openForm returns from there alone, and without this the test would go on
    // with a form that may not be open.
    if (QTest::currentTestFailed())
        return;
    const QStringList errors = m_program.takeErrorBoxes();
    if (error.isEmpty()) {
        QCOMPARE(errors, QStringList());
        type(Expected);
        QCOMPARE(state(), u"Unlocked"_s);
        return;
    }
    QCOMPARE(errors.size(), 1);
    // The message has to name the file as well as the cause; the wording around them is left free.
    QVERIFY2(errors.first().contains(path) && errors.first().contains(error), qPrintable(errors.first()));
    // The form opens, and nothing unlocks it, the empty text included.
    QVERIFY(Form1->widget()->isVisible());
    QCOMPARE(focusedName(), u"Edit1"_s);
    type(Expected);
    QCOMPARE(state(), u"Locked"_s);
    type(u"x"_s);
    // The field holds seven characters, the expected six and one more, and the loop presses
    // Backspace seven times. The text thus shrinks through the expected one down to nothing.
    for (qsizetype i = 0; i <= Expected.size(); ++i)
        press(Qt::Key_Backspace);
    QCOMPARE(Form1->Edit1->Text(), QString());
    QCOMPARE(state(), u"Locked"_s);
}

// How much address space the process takes now, in bytes.
quint64 addressSpaceInUse()
{
    QFile status(u"/proc/self/status"_s);
    // Zero stands for failure, as no running process takes no address space; the caller checks for
    // it.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The number follows the seven characters of the label and some blanks, and counts units
        // of 1024 bytes: a line with 2048 kB gives 2097152.
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024;
    }
    return 0;
}

void tst_Pwdform::aCheckThatCannotRunSaysSoOnce()
{
    // A hash at the most memory allowed, 1 GiB, in an address space that
    // has less than that to spare: the check cannot run, which is no
    // reason to take the password for a wrong one.
    QFile shipped(QStringLiteral(SHIPPED_CONFIGURATION));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QTemporaryDir folder;
    const QString path = folder.filePath(u"pwdform.ini"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The tag was computed with the old memory cost, so a check that did run would find a
    // mismatch. The form would be locked then too, and what tells the cases apart is the error
    // box.
    file.write(shipped.readAll().replace("m=19456,", "m=1048576,"));
    // Written out before the form reads it, as the object itself lives until the test ends.
    file.close();
    openForm(path);
    // The cost is exactly the limit, so the file is accepted; the trouble comes with the first
    // check.
    QCOMPARE(m_program.takeErrorBoxes(), QStringList());

    // Measured after the form has opened, so that what it takes is counted in.
    const quint64 inUse = addressSpaceInUse();
    QVERIFY(inUse > 0);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit limited = saved;
    // 256 MiB to spare keep the program itself going, while the 1 GiB of a check cannot fit. Only
    // the soft limit is lowered, since a process may raise that again up to the hard one.
    limited.rlim_cur = rlim_t(inUse + 256 * 1024 * 1024);
    if (saved.rlim_max != RLIM_INFINITY && limited.rlim_cur > saved.rlim_max)
        QSKIP("the address space is limited already");
    QCOMPARE(setrlimit(RLIMIT_AS, &limited), 0);
    // Covers the ways out of the test when a comparison fails; without it the tests that follow
    // would run under the lowered limit.
    auto restore = qScopeGuard([&] { setrlimit(RLIMIT_AS, &saved); });
    // Pasted, so that one check fails and its error box closes before the
    // next key.
    QApplication::clipboard()->setText(Expected);
    press(Qt::Key_V, Qt::ControlModifier);
    // Counted without taking it, so that the total at the end still includes this box.
    QCOMPARE(m_program.errorBoxes().size(), 1);
    // The error box was the active window, and the form has to be active again before its focus
    // can be asked for and keys sent to it.
    QVERIFY(showActive(Form1));
    QCOMPARE(focusedName(), u"Edit1"_s);
    // Later checks fail the same way, and say nothing more.
    type(u"x"_s);
    press(Qt::Key_Backspace);
    // From here the limit is put back by hand, so that the result can be compared; the guard would
    // ignore it.
    restore.dismiss();
    QCOMPARE(setrlimit(RLIMIT_AS, &saved), 0);

    const QStringList errors = m_program.takeErrorBoxes();
    QCOMPARE(errors.size(), 1);
    // 1024 MiB is the 1048576 KiB written into the file above.
    QVERIFY2(errors.first().startsWith(
                 u"The password cannot be checked: there is not enough memory for the 1024 MiB each check needs"_s),
        qPrintable(errors.first()));
    QCOMPARE(Form1->Edit1->Text(), Expected);
    // The text is the right one and yet the form stays locked, because a check that could not run
    // gives no match.
    QCOMPARE(state(), u"Locked"_s);
}

void tst_Pwdform::accessibleNames_data()
{
    AccessibleNames::addColumns();
    QTest::newRow("Form1") << u"Form1"_s << QAccessible::Window << u"Изменение пароля"_s;
    QTest::newRow("Label1") << u"Label1"_s << QAccessible::StaticText << u"Пароль:"_s;
    QTest::newRow("Label2") << u"Label2"_s << QAccessible::StaticText << u"Новый пароль:"_s;
    QTest::newRow("Label3") << u"Label3"_s << QAccessible::StaticText << u"Введите новый пароль еще раз:"_s;
    // The edits have no caption of their own and are expected to go by that of the label which
    // points to them, hence the same text as in the label rows.
    QTest::newRow("Edit1") << u"Edit1"_s << QAccessible::EditableText << u"Пароль:"_s;
    QTest::newRow("Edit2") << u"Edit2"_s << QAccessible::EditableText << u"Новый пароль:"_s;
    QTest::newRow("Edit3") << u"Edit3"_s << QAccessible::EditableText << u"Введите новый пароль еще раз:"_s;
    QTest::newRow("Button1") << u"Button1"_s << QAccessible::Button << u"ОК"_s;
    QTest::newRow("Button2") << u"Button2"_s << QAccessible::Button << u"Отмена"_s;
}

void tst_Pwdform::accessibleNames()
{
    AccessibleNames::verifyRow(Form1);
}

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(tst_Pwdform)
#include "tst_pwdform.moc"
