/*
 * Exercises the controls the way a program does: a test builds a form in code or reads one from a
 * JSON description, shows it where needed, sends key, mouse or input method events, and compares
 * the control's properties with the state of the Qt widget behind it. Helpers place controls, show
 * and focus them, type with chosen time stamps, and work out expected results independently, such
 * as Qt's own line breaks or the copies of a secret in memory. Functions ending in _data feed rows
 * to the test of the same name. Tests share no form, but the clipboard, the focus and the
 * process's memory are common to them all, so a test sets these up itself.
 */
#include "TestForms.h"
#include "controls/TButton.h"
#include "controls/TComboBox.h"
#include "controls/TEdit.h"
#include "controls/TGraphicControl.h"
#include "controls/TImage.h"
#include "controls/TLabel.h"
#include "controls/TScrollBar.h"
#include "controls/TWidget.h"
#include "core/Secrets.h"
#include "forms/FormReader.h"
#include "forms/TApplication.h"
#include "graphics/Colors.h"
#include "support/ShowForm.h"

#include <QtTest>

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTextBlock>
#include <QTextLayout>

#include <array>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Four memos whose tab order a description gives.
class TFourMemos : public TForm {
    Q_OBJECT
    Q_PROPERTY(TMemo* A MEMBER A)
    Q_PROPERTY(TMemo* B MEMBER B)
    Q_PROPERTY(TMemo* C MEMBER C)
    Q_PROPERTY(TMemo* D MEMBER D)
public:
    using TForm::TForm;

    // Null until a form description is read. The property names above match the component names A
    // to D that the test writes into its description.
    TMemo* A = nullptr;
    TMemo* B = nullptr;
    TMemo* C = nullptr;
    TMemo* D = nullptr;
};

namespace {

// A control owned by `owner` and drawn inside `parent`, as a program makes
// one in code.
template <class Control>
Control* place(TComponent* owner, TWinControl* parent)
{
    // The owner frees the control, so callers keep the pointer without deleting it. The parent
    // decides where it is drawn, and destroying the parent destroys the control too.
    auto* control = new Control(owner);
    control->SetParent(parent);
    return control;
}

// A form for descriptions with one scroll bar. The bar lands in the property of its own name, and
// the handler is found by the name "BarChange", which is why that method must be invokable through
// the meta-object.
class TScrollBarForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TScrollBar* Bar MEMBER Bar)
public:
    using TForm::TForm;
    TScrollBar* Bar = nullptr;
    // Counts the handler's calls, so that a test can tell setting a bar up (no call) from changing
    // it later (one call).
    int changes = 0;
    Q_INVOKABLE void BarChange(TObject* /*Sender*/) { ++changes; }
};

// A control whose widget a subclass forgot to make a routed one.
class TUnrouted : public TWinControl {
public:
    // Gives the base class a bare QWidget in place of a TWidget, the kind that knows its control.
    // The base constructor has to refuse it by throwing.
    explicit TUnrouted(TComponent* owner)
        : TWinControl(owner, new QWidget)
    {
    }
};

// A control made of a frame with an editable field inside, which its keys
// go to.
class TFieldBox : public TWinControl {
public:
    // The base class is built first, so widget() is already valid when the field is made as its
    // child. As a child, the field is deleted along with that widget.
    explicit TFieldBox(TComponent* owner)
        : TWinControl(owner, new TWidget<QWidget>)
        , m_field(new TWidget<QLineEdit>(widget()))
    {
        // The base class was given the outer widget only. The field has to be told its control
        // separately, or keys typed into it would never be offered to OnKeyPress.
        m_field->setControl(this);
        // Focus given to the outer widget passes on to the field, so code that focuses the control
        // need not know of its inner parts.
        widget()->setFocusProxy(m_field);
        SetTabStop(true);
    }
    // The field is still there when this destructor runs, since it goes later with the outer
    // widget. Clearing its control keeps its last events from reaching an object that is already
    // half destroyed.
    ~TFieldBox() override { m_field->setControl(nullptr); }

    // Names the widget that receives the keys, which here is not the one that widget() returns.
    QWidget* inputWidget() const override { return m_field; }
    QLineEdit* field() const { return m_field; }

private:
    TWidget<QLineEdit>* m_field;
};

// Returns the name as assistive technology would read it. A widget without an interface gives a
// marker text, so that the comparison fails with a readable message instead of a null pointer
// being followed. Qt keeps ownership of the interface.
QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : u"(not accessible)"_s;
}

// Twenty-two items that share first letters in Cyrillic, for the list
// tests.
const QStringList Numbers = {u"Один"_s, u"Два"_s, u"Три"_s, u"Четыре"_s, u"Пять"_s, u"Шесть"_s, u"Семь"_s, u"Восемь"_s,
    u"Девять"_s, u"Десять"_s, u"Одиннадцать"_s, u"Двенадцать"_s, u"Тринадцать"_s, u"Четырнадцать"_s, u"Пятнадцать"_s,
    u"Шестнадцать"_s, u"Семнадцать"_s, u"Восемнадцать"_s, u"Девятнадцать"_s, u"Двадцать"_s, u"Двадцать один"_s,
    u"Двадцать два"_s};

// A list of the numbers with 19-pixel items on `form`; showAndFocus()
// shows it.
TListBox* placeNumberList(TForm& form, int columns, int width, int height)
{
    // Leaves room for the largest list the tests make: 229 pixels wide once widened and 225 high,
    // placed at 8, 8. No list is cut off by the form's edge.
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    auto* list = place<TListBox>(&form, &form);
    list->Font()->SetHeight(-16);
    // A fixed item height makes the expected positions plain arithmetic: row 3 starts at 57
    // whatever face the system supplies for the font.
    list->SetItemHeight(19);
    list->SetColumns(columns);
    list->SetBounds(8, 8, width, height);
    list->Items()->Assign(Numbers);
    return list;
}

// Reports failure by its result, because a QVERIFY in here would leave only this helper and let
// the test go on. Callers wrap the call in QVERIFY. The focus is set after the window is exposed,
// when it can take effect.
bool showAndFocus(TForm& form, TWinControl* control)
{
    form.Show();
    if (!QTest::qWaitForWindowExposed(form.widget()))
        return false;
    control->SetFocus();
    return true;
}

// Relies on the list box's widget being the QListWidget itself; the static cast does not check it.
QListWidget* view(TListBox* list)
{
    return static_cast<QListWidget*>(list->widget());
}

// The rectangle is in viewport coordinates, so it moves as the list scrolls, and an item out of
// view lies outside the viewport's own rectangle.
QRect itemRect(TListBox* list, int row)
{
    return view(list)->visualItemRect(view(list)->item(row));
}

// One key press as the window system delivers it, stamped with the time it
// was typed.
struct TimedKey {
    // Milliseconds from the start of the sequence, not from the key before: keys at 0, 40 and 80
    // are 40 ms apart.
    int atMs;
    QString text;
};

// Sends a press and a release for each entry without waiting. Elapsed time exists only in the
// stamps, so a gap of 700 ms costs the test nothing and gaps of 500 and 501 ms can be told apart
// exactly. The key code is unknown, which leaves the text as the one thing to search by.
void typeTimed(QWidget* target, const QList<TimedKey>& keys)
{
    for (const TimedKey& key : keys) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, key.text);
            // A time stamp of 0 means that the event has none.
            event.setTimestamp(quint64(10000 + key.atMs));
            // Delivered directly to the target, so each key is fully handled before the next is
            // sent.
            QApplication::sendEvent(target, &event);
        }
    }
}

} // namespace

// Lets the type travel through a test table's column and QFETCH. The macro specialises a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<TimedKey>)

// Controls used the way programs use them: owned by one component, drawn
// inside another, made in code and driven by real input.
class tst_Controls : public QObject {
    Q_OBJECT
private slots:
    void destroyingOwnerParentOrChildLeavesNothingDangling_data();
    void destroyingOwnerParentOrChildLeavesNothingDangling();
    void keyPressSeesTypedCharactersOnly_data();
    void keyPressSeesTypedCharactersOnly();
    void keyPressHandlerChangesOrDropsTheCharacter();
    void inputMethodCharactersAreOfferedOneByOne_data();
    void inputMethodCharactersAreOfferedOneByOne();
    void compositeControlTypesIntoItsField();
    void tabKeysMoveTheFocusInTabOrder_data();
    void tabKeysMoveTheFocusInTabOrder();
    void storedTabOrderIsOneOrder_data();
    void storedTabOrderIsOneOrder();
    void accessibleNameIsWhatAUserSees();
    void controlWithAnUnroutedWidgetIsRefused();
    void indexErrorsNameTheirList_data();
    void indexErrorsNameTheirList();
    void fontHeightIsCharacterOrCellHeight_data();
    void fontHeightIsCharacterOrCellHeight();
    void handlerMayDestroyItsControl_data();
    void handlerMayDestroyItsControl();
    void comboBoxDestroyedWhileInUse();
    void comboBoxOffersEnterToTheFormUnlessItsListIsOpen_data();
    void comboBoxOffersEnterToTheFormUnlessItsListIsOpen();
    void buttonEnterWouldPressIsFramedInTheClassicLook();
    void doubleClickStaysWithTheControlItLandsOn();
    void clickOnTheFormLeavesTheFocusAlone();
    void autoSizedFormEnclosesItsVisibleControls();
    void boundsSetInCodeAreHeldToWhatAWindowCanHave_data();
    void boundsSetInCodeAreHeldToWhatAWindowCanHave();
    void childOfAScrolledMemoKeepsItsPlace();
    void memoLinesAreDisplayedLines();
    void memoLinesFromAListEndWithoutAnExtraEntry();
    void memoLinesKeepTheTextAsWritten();
    void memoLinesBreakAsQtWraps_data();
    void memoLinesBreakAsQtWraps();
    void memoLinesFollowChanges_data();
    void memoLinesFollowChanges();
    void childrenFollowTheParentFontUntilGivenTheirOwn();
    void listItemIndexIsMinusOneWithoutSelection();
    void comboItemsArriveWithTheirTextAndSelectNothing();
    void comboSettingsReadInAnyOrder_data();
    void comboSettingsReadInAnyOrder();
    void listKeepsItsSelection_data();
    void listKeepsItsSelection();
    void listTypeAheadSelectsTheFirstMatch_data();
    void listTypeAheadSelectsTheFirstMatch();
    void listColumnsLayOutTheItems_data();
    void listColumnsLayOutTheItems();
    void listItemsAreTheStoredHeight();
    void listIntegralHeightShowsWholeItems_data();
    void listIntegralHeightShowsWholeItems();
    void listKeysMoveTheSelectionIntoView_data();
    void listKeysMoveTheSelectionIntoView();
    void listLayoutSettingsReadTogether();
    void graphicControlsPaintBelowWindowedSiblingsInPlacingOrder();
    void scrollBarRangeIsCheckedOnceLoaded_data();
    void scrollBarRangeIsCheckedOnceLoaded();
    void labelSizesItselfToItsText();
    void labelPaintsTransparentAndGreyed();
    void labelNamesItsFocusControl();
    void labelUnderAControlNamesIt_data();
    void labelUnderAControlNamesIt();
    void labelUnderAControlFollowsChanges();
    void listTellsWhatItsWindowShows_data();
    void listTellsWhatItsWindowShows();
    void controlIsNamedByItsLabelOrItsKind_data();
    void controlIsNamedByItsLabelOrItsKind();
    void textChangeFollowsEveryCause_data();
    void textChangeFollowsEveryCause();
    void maskedTextCannotBeCopied();
    void maskedCharacterShowsAsOneMask_data();
    void maskedCharacterShowsAsOneMask();
    void maskedCaretMovesOverWholeCharacters_data();
    void maskedCaretMovesOverWholeCharacters();
    void maskedClickLandsBetweenCharacters();
    void maskedEditTellsAssistiveTechnologyOnlyMasks();
    void maskedFieldKeepsTheProcessMemoryPrivate();
    void maskedFieldLeavesNoCopyOfWhatItReplaced();
    void editHeightFollowsTheFontUnlessAutoSizeIsOff();
};

void tst_Controls::destroyingOwnerParentOrChildLeavesNothingDangling_data()
{
    // Each row picks the object that goes first; the test then frees what is left and checks the
    // survivors' lists in between.
    QTest::addColumn<QString>("destroyFirst");
    QTest::newRow("owner") << u"owner"_s;
    QTest::newRow("parent") << u"parent"_s;
    QTest::newRow("child") << u"child"_s;
}

void tst_Controls::destroyingOwnerParentOrChildLeavesNothingDangling()
{
    // The list is owned by one component and drawn inside a memo on a form
    // that another component owns.
    QFETCH(QString, destroyFirst);
    auto* owner = new TComponent(nullptr);
    auto* form = new TForm(nullptr);
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    // A QPointer turns null when the list is destroyed by someone else, which two of the three
    // branches cause without naming the list.
    QPointer<TListBox> list = new TListBox(owner);
    list->SetParent(memo);
    QPointer<QWidget> listWidget = list->widget();
    // Children are drawn inside the memo's client widget, the area within its frame, not directly
    // in its outer widget.
    QCOMPARE(listWidget->parentWidget(), memo->clientWidget());
    QCOMPARE(owner->ComponentCount(), 1);

    if (destroyFirst == u"owner") {
        // The owner takes the list out of a memo that lives on. Had the memo kept its entry,
        // deleting the form next would reach a freed control.
        delete owner;
        QVERIFY(!list && !listWidget);
        QCOMPARE(memo->ControlCount(), 0);
        delete form;
    } else if (destroyFirst == u"parent") {
        // Here the parent destroys a control it does not own. The owner's count has to drop to 0
        // at once, because the owner is deleted last and would otherwise free the list again.
        delete memo;
        QVERIFY(!list && !listWidget);
        QCOMPARE(owner->ComponentCount(), 0);
        QCOMPARE(form->ControlCount(), 0);
        delete form;
        delete owner;
    } else {
        // With the list itself gone first, both sides must forget it: the component that owned it
        // and the memo that drew it.
        delete list;
        QVERIFY(!listWidget);
        QCOMPARE(owner->ComponentCount(), 0);
        QCOMPARE(memo->ControlCount(), 0);
        delete form;
        delete owner;
    }
}

void tst_Controls::keyPressSeesTypedCharactersOnly_data()
{
    // A row holds one raw key event (key, modifiers, text), whether the memo takes Tab as a
    // character, the characters the handler is offered, and what the memo contains afterwards.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wantTabs");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("inserted");

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("letter") << int(Qt::Key_Q) << none << u"q"_s << false << u"q"_s << u"q"_s;
    QTest::newRow("capital letter") << int(Qt::Key_Q) << shift << u"Q"_s << false << u"Q"_s << u"Q"_s;
    QTest::newRow("Cyrillic letter") << int(Qt::Key_unknown) << none << u"ж"_s << false << u"ж"_s << u"ж"_s;
    QTest::newRow("digit") << int(Qt::Key_5) << none << u"5"_s << false << u"5"_s << u"5"_s;
    QTest::newRow("keypad digit") << int(Qt::Key_5) << int(Qt::KeypadModifier) << u"5"_s << false << u"5"_s << u"5"_s;
    QTest::newRow("space") << int(Qt::Key_Space) << none << u" "_s << false << u" "_s << u" "_s;
    // Qt delivers no text in this event, yet the handler is offered the character "\b". Nothing is
    // inserted, and the memo was empty, so its text stays empty.
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << QString() << false << u"\b"_s << QString();
    // The handler sees a carriage return, while the memo stores its own line break, "\n". The two
    // columns differ on purpose.
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << QString() << false << u"\r"_s << u"\n"_s;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << QString() << false << u"\x1b"_s << QString();
    QTest::newRow("Tab taken as a character") << int(Qt::Key_Tab) << none << u"\t"_s << true << u"\t"_s << u"\t"_s;
    // Shift+Tab arrives under another key code and here without text, but a memo that takes tabs
    // treats it like Tab: "\t" is both offered and inserted.
    QTest::newRow("Shift+Tab taken as a character")
        << int(Qt::Key_Backtab) << shift << QString() << true << u"\t"_s << u"\t"_s;
    QTest::newRow("Tab moving the focus") << int(Qt::Key_Tab) << none << u"\t"_s << false << QString() << QString();
    QTest::newRow("Shift+Tab moving the focus")
        << int(Qt::Key_Backtab) << shift << QString() << false << QString() << QString();
    // Ctrl makes Tab move the focus even where a plain Tab would be typed, so a keyboard user can
    // always leave such a memo.
    QTest::newRow("Ctrl+Tab moving the focus where Tab is a character")
        << int(Qt::Key_Tab) << ctrl << u"\t"_s << true << QString() << QString();
    // The event carries the printable text ".", but with Ctrl alone it is a command and not
    // typing: the handler is not called and nothing is inserted. The next two rows say the same
    // for Alt and for the keypad.
    QTest::newRow("Ctrl+full stop") << int(Qt::Key_Period) << ctrl << u"."_s << false << QString() << QString();
    QTest::newRow("Alt+full stop") << int(Qt::Key_Period) << alt << u"."_s << false << QString() << QString();
    QTest::newRow("Ctrl+keypad full stop")
        << int(Qt::Key_Period) << (ctrl | int(Qt::KeypadModifier)) << u"."_s << false << QString() << QString();
    // Unlike Ctrl with a full stop, this text is itself a control character, so it is offered to
    // the handler, but the memo does not insert it.
    QTest::newRow("Ctrl+letter") << int(Qt::Key_Q) << ctrl << u"\x11"_s << false << u"\x11"_s << QString();
    // Ctrl and Alt together count as typing, because that is how AltGr may be reported. Treating
    // them like Ctrl alone would make "@" impossible to type on such layouts.
    QTest::newRow("Ctrl+Alt, as AltGr types") << int(Qt::Key_Q) << (ctrl | alt) << u"@"_s << false << u"@"_s << u"@"_s;
    QTest::newRow("arrow") << int(Qt::Key_Left) << none << QString() << false << QString() << QString();
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << QString() << false << QString() << QString();
    QTest::newRow("function key") << int(Qt::Key_F2) << none << QString() << false << QString() << QString();
}

// What the handler sees is what the memo inserts.
void tst_Controls::keyPressSeesTypedCharactersOnly()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, wantTabs);
    QFETCH(QString, seen);
    QFETCH(QString, inserted);

    TTestForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetWantTabs(wantTabs);
    memo->SetOnKeyPress(TKeyPressEvent(&form, &TTestForm::MemoKeyPress));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));

    // The event is built by hand so that its text is exactly the row's, even where it does not fit
    // the key code, as with the unknown key that types "ж".
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(memo->widget(), &press);
    QCOMPARE(form.typed, seen);
    QCOMPARE(memo->Text(), inserted);
}

void tst_Controls::keyPressHandlerChangesOrDropsTheCharacter()
{
    TTestForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetOnKeyPress(TKeyPressEvent(&form, &TTestForm::MemoKeyPress));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));

    QTest::keyClicks(memo->widget(), u"cab"_s);
    // The handler turns "a" into "b" and drops "x", yet records what it was offered. "cab" goes in
    // as "cbb" and "xyx" leaves just "y", which makes "cbby", while the record still reads
    // "cabxyx".
    QTest::keyClicks(memo->widget(), u"xyx"_s);
    QCOMPARE(form.typed, u"cabxyx"_s);
    QCOMPARE(memo->Text(), u"cbby"_s);
}

void tst_Controls::inputMethodCharactersAreOfferedOneByOne_data()
{
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("inserted");

    QTest::newRow("accented letter from a dead key") << u"é"_s << u"é"_s << u"é"_s;
    // One commit of four characters leads to four offers: "ё" passes, "a" becomes "b", "x" is
    // dropped and "z" passes, leaving "ёbz".
    QTest::newRow("several characters, changed and dropped") << u"ёaxz"_s << u"ёaxz"_s << u"ёbz"_s;
    // The handler is called although nothing remains to insert, so the memo must end up empty and
    // not keep the pending "e".
    QTest::newRow("only a character the handler drops") << u"x"_s << u"x"_s << QString();
    QTest::newRow("composition still open") << QString() << QString() << QString();
}

void tst_Controls::inputMethodCharactersAreOfferedOneByOne()
{
    QFETCH(QString, commit);
    QFETCH(QString, seen);
    QFETCH(QString, inserted);

    TTestForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetOnKeyPress(TKeyPressEvent(&form, &TTestForm::MemoKeyPress));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));

    // The characters arrive as an input method hands them over: after a
    // composition that showed "e" pending.
    QInputMethodEvent composing(u"e"_s, {});
    QApplication::sendEvent(memo->widget(), &composing);
    // The pending "e" belongs to the composition and is not typed text: it is neither offered to
    // the handler nor left in the memo when this second event replaces it.
    QInputMethodEvent committed;
    committed.setCommitString(commit);
    QApplication::sendEvent(memo->widget(), &committed);
    QCOMPARE(form.typed, seen);
    QCOMPARE(memo->Text(), inserted);
}

void tst_Controls::compositeControlTypesIntoItsField()
{
    TTestForm form(nullptr);
    auto* box = place<TFieldBox>(&form, &form);
    box->SetBounds(0, 0, 100, 24);
    box->SetOnKeyPress(TKeyPressEvent(&form, &TTestForm::MemoKeyPress));
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(form.widget()));
    // Nobody set the focus. Showing the form focuses the first tab stop, and the outer widget's
    // focus proxy passes it on to the field.
    QCOMPARE(QApplication::focusWidget(), box->field());

    // The handler changes "a" to "b" and drops "x", so "cax." is stored as "cb.". The Ctrl+full
    // stop that follows is neither offered nor inserted, which leaves both texts as they are.
    QTest::keyClicks(box->field(), u"cax."_s);
    QTest::keyClick(box->field(), Qt::Key_Period, Qt::ControlModifier);
    QCOMPARE(form.typed, u"cax."_s);
    QCOMPARE(box->field()->text(), u"cb."_s);
}

void tst_Controls::tabKeysMoveTheFocusInTabOrder_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Positions in the test's list of controls: 0 is the memo that takes tabs, 1 the list inside
    // it, 2 the disabled memo and 3 the plain memo.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    // The form holds a memo that takes tabs, a list inside that memo, a
    // disabled memo and a plain memo, in this tab order.
    QTest::newRow("Tab out of the list") << int(Qt::Key_Tab) << int(Qt::NoModifier) << 1 << 3;
    QTest::newRow("Shift+Tab out of the list") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 1 << 0;
    QTest::newRow("Ctrl+Tab out of the list") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 1 << 3;
    QTest::newRow("Ctrl+Shift+Tab out of the list")
        << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 1 << 0;
    // From the last control the order starts again at the first, so 3 leads to 0. The next row
    // checks the same join backwards, from 0 to 3.
    QTest::newRow("Tab round from the last") << int(Qt::Key_Tab) << int(Qt::NoModifier) << 3 << 0;
    QTest::newRow("Ctrl+Shift+Tab round from the first")
        << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0 << 3;
    // Goes from a parent to its own child: the list inside the memo comes directly after the memo
    // itself.
    QTest::newRow("Ctrl+Tab out of the memo that takes tabs") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 0 << 1;
    QTest::newRow("Tab typed in the memo that takes tabs") << int(Qt::Key_Tab) << int(Qt::NoModifier) << 0 << 0;
    QTest::newRow("Shift+Tab typed in the memo that takes tabs")
        << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 0 << 0;
}

void tst_Controls::tabKeysMoveTheFocusInTabOrder()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, from);
    QFETCH(int, to);

    TForm form(nullptr);
    auto* tabs = place<TMemo>(&form, &form);
    tabs->SetBounds(0, 0, 200, 100);
    tabs->SetWantTabs(true);
    auto* list = place<TListBox>(&form, tabs);
    list->SetBounds(10, 10, 80, 60);
    list->Items()->Assign({u"one"_s, u"two"_s});
    auto* disabled = place<TMemo>(&form, &form);
    disabled->SetBounds(0, 110, 100, 40);
    disabled->SetEnabled(false);
    auto* plain = place<TMemo>(&form, &form);
    plain->SetBounds(0, 160, 100, 40);
    const QList<TWinControl*> controls = {tabs, list, disabled, plain};
    // The order visits a parent before its children and includes the disabled memo. It is the
    // focus that skips 2, as in the row from 1 to 3, not this list.
    QCOMPARE(form.tabOrderedDescendants(), controls);
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(form.widget()));

    controls.at(from)->SetFocus();
    QTest::keyClick(controls.at(from)->widget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget(), controls.at(to)->widget());
    // Equal positions mark the rows where the key is typed and not used to move, so the memo then
    // holds one tab. In the other rows it must have stayed empty.
    QCOMPARE(tabs->Text(), from == to ? u"\t"_s : QString());
}

void tst_Controls::storedTabOrderIsOneOrder_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QString>("order");

    // -1 stores no place.
    QTest::newRow("creation order") << QList<int>{0, 1, 2, 3} << u"ABCD"_s;
    // The numbers are the places stored for A, B, C and D: A is 2, B is 3, C is 1 and D is 0. Read
    // by place, that gives D, C, A, B.
    QTest::newRow("later places first") << QList<int>{2, 3, 1, 0} << u"DCAB"_s;
    QTest::newRow("reversed") << QList<int>{3, 2, 1, 0} << u"DCBA"_s;
    // C and D take the places they store, 1 and 0. A and B store none and follow in the order they
    // were created.
    QTest::newRow("some stored") << QList<int>{-1, -1, 1, 0} << u"DCAB"_s;
    // Two controls with the same place keep their creation order: C and D share 0 and come first,
    // then A and B, which share 1.
    QTest::newRow("a place twice") << QList<int>{1, 1, 0, 0} << u"CDAB"_s;
    // A place no control can have puts A last. It then reports the real place 3, not the stored 9.
    QTest::newRow("a place past the end") << QList<int>{9, 0, 1, 2} << u"BCDA"_s;
}

void tst_Controls::storedTabOrderIsOneOrder()
{
    QFETCH(QList<int>, stored);
    QFETCH(QString, order);

    QString children;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // Leaves the property out altogether for -1, because a description without TabOrder is a
        // different case from one that stores a number.
        const QString place = stored.at(i) >= 0 ? u", \"TabOrder\": %1"_s.arg(stored.at(i)) : QString();
        // Writes one child of the description. For i = 1 with place 3 it adds a comma, the name B,
        // a Top of 50 and a TabOrder of 3.
        children += u"%1{\"class\": \"TMemo\", \"name\": \"%2\", \"properties\": {\"Top\": %3%4}}"_s.arg(
            i ? u", "_s : QString(), QChar(char16_t(u'A' + i)), QString::number(i * 50), place);
    }
    TFourMemos form(nullptr);
    ReadForm(&form, uR"({"class": "TFourMemos", "name": "Form1", "children": [%1]})"_s.arg(children).toUtf8());
    QString settled;
    for (TWinControl* control : form.tabOrderedDescendants())
        settled += control->Name();
    QCOMPARE(settled, order);
    // The places read back are a gapless 0 to 3 in the settled order, even where the description
    // repeated a number or went past the end.
    for (qsizetype i = 0; i < order.size(); ++i)
        QCOMPARE(static_cast<TWinControl*>(form.FindComponent(order.at(i)))->TabOrder(), int(i));

    // The focus starts at the first and Tab follows the same order.
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(form.widget()));
    QString visited;
    // Notes the focused control's name before pressing Tab, so the starting control is counted as
    // well. The fourth Tab goes round to the first control, which is no longer noted.
    for (qsizetype i = 0; i < order.size(); ++i) {
        visited += TWidgetBase::controlOf(QApplication::focusWidget())->Name();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, order);
}

void tst_Controls::accessibleNameIsWhatAUserSees()
{
    TForm form(nullptr);
    form.SetName(u"Form1"_s);
    form.SetCaption(u"Окно"_s);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetName(u"Memo1"_s);
    auto* list = place<TListBox>(&form, &form);
    list->SetName(u"List1"_s);

    // The same interface is asked again after the caption changes, which shows that the name is
    // looked up at each question and not kept from the first.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.widget());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), u"Окно"_s);
    form.SetCaption(u"Другое окно"_s);
    QCOMPARE(window->text(QAccessible::Name), u"Другое окно"_s);

    // Without a label, a control is described by its kind, never by its
    // component name.
    QCOMPARE(accessibleName(memo->widget()), u"Текстовое поле"_s);
    QCOMPARE(accessibleName(list->widget()), u"Список вариантов"_s);
    // Renaming the component must leave the spoken name alone, since component names are meant for
    // code.
    memo->SetName(u"Memo2"_s);
    QCOMPARE(accessibleName(memo->widget()), u"Текстовое поле"_s);

    // A label that names the control gives it its text, until it stops.
    memo->setAccessibleLabel(u"Комментарий:"_s);
    QCOMPARE(accessibleName(memo->widget()), u"Комментарий:"_s);
    // An empty label means no label: the description by kind comes back and the name does not
    // become empty.
    memo->setAccessibleLabel(QString());
    QCOMPARE(accessibleName(memo->widget()), u"Текстовое поле"_s);
}

void tst_Controls::controlWithAnUnroutedWidgetIsRefused()
{
    TComponent owner(nullptr);
    try {
        // When a constructor throws, C++ releases the memory itself, so no pointer is kept. The
        // count checked at the end shows that the owner's list holds no trace of the attempt.
        new TUnrouted(&owner);
        QFAIL("a control with an unrouted widget was made");
    } catch (const EInvalidOperation& error) {
        // The message has to name the class of the unsuitable widget, so that the author of a
        // control can see what was passed.
        QVERIFY2(error.Message().contains(u"QWidget"_s), qPrintable(error.Message()));
    }
    QCOMPARE(owner.ComponentCount(), 0);
}

void tst_Controls::indexErrorsNameTheirList_data()
{
    QTest::addColumn<bool>("controls");
    QTest::addColumn<QString>("message");

    QTest::newRow("components") << false << u"Component index out of bounds (2)"_s;
    QTest::newRow("controls") << true << u"Control index out of bounds (2)"_s;
}

void tst_Controls::indexErrorsNameTheirList()
{
    QFETCH(bool, controls);
    QFETCH(QString, message);

    TForm form(nullptr);
    place<TMemo>(&form, &form);
    place<TMemo>(&form, &form);
    try {
        // Indexes 0 and 1 exist, so 2 is the first outside. Casting one branch gives the
        // conditional a single type, and its value is not used because only the exception matters.
        controls ? static_cast<QObject*>(form.Controls(2)) : form.Components(2);
        QFAIL("no error");
    } catch (const EStringListError&) {
        QFAIL("reported as an error of a string list");
    } catch (const EListError& error) {
        QCOMPARE(error.Message(), message);
    }
}

void tst_Controls::fontHeightIsCharacterOrCellHeight_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("height");

    QTest::newRow("character height 13") << u"Courier New"_s << -13;
    // A positive height asks for the whole line cell, a negative one for the characters alone. The
    // same number with the other sign therefore gives letters of another size.
    QTest::newRow("cell height 13") << u"Courier New"_s << 13;
    QTest::newRow("character height 20") << u"MS Sans Serif"_s << -20;
    QTest::newRow("cell height 20") << u"MS Sans Serif"_s << 20;
    QTest::newRow("cell height 40") << u"Tahoma"_s << 40;
}

void tst_Controls::fontHeightIsCharacterOrCellHeight()
{
    QFETCH(QString, face);
    QFETCH(int, height);

    TFont font;
    font.SetName(face);
    font.SetHeight(height);
    const QFont qfont = font.ToQFont();
    // The cell is measured on the font that was really produced, so a substitute for a missing
    // face is judged by its own metrics.
    const int cell = QFontMetrics(qfont).height();
    if (height < 0) {
        QCOMPARE(qfont.pixelSize(), -height);
        QVERIFY2(cell > -height, qPrintable(QString::number(cell)));
    } else {
        // The characters are smaller than the cell, which is as high as
        // asked, within the rounding of the face's sizes.
        QVERIFY2(qfont.pixelSize() < height, qPrintable(QString::number(qfont.pixelSize())));
        // A face may have no size that fills the cell exactly. For 40 the accepted cells are 38 to
        // 40: a little lower is allowed, higher is not.
        QVERIFY2(cell <= height && cell >= height - 2, qPrintable(QString::number(cell)));
    }
}

namespace {

// Frees the control whose change it is told of.
struct ChangeDestroyer : QObject {
    // Deletes the object it is called for, in the middle of that object's own event. The destroyer
    // lives in the test and so outlasts the control.
    void Change(TObject* Sender) { delete Sender; }
};

} // namespace

void tst_Controls::handlerMayDestroyItsControl_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");

    const QString keyPress = u"OnKeyPress"_s;
    const QString change = u"OnChange"_s;
    for (const QString& className :
        {u"TMemo"_s, u"TEdit"_s, u"TComboBox"_s, u"TListBox"_s, u"TScrollBar"_s, u"TButton"_s}) {
        // A key press is the event these six kinds have in common, so each is tried with the same
        // letter. The rows after them cover the ways a change of text or position comes about.
        QTest::newRow(qPrintable(className + u": a key handler destroys its control"_s))
            << className << keyPress << int(Qt::Key_Q) << u"q"_s;
    }
    QTest::newRow("TEdit: a change handler destroys its control") << u"TEdit"_s << change << int(Qt::Key_Q) << u"q"_s;
    QTest::newRow("TComboBox: a change handler destroys its control, typing")
        << u"TComboBox"_s << change << int(Qt::Key_Q) << u"q"_s;
    // The box holds "ab" and one item, "abc": typing "c" makes the text match the item, so the
    // change is reported while completion is at work.
    QTest::newRow("TComboBox: a change handler destroys its control, completing")
        << u"TComboBox"_s << change << int(Qt::Key_C) << u"c"_s;
    QTest::newRow("TComboBox: a change handler destroys its control, Backspace")
        << u"TComboBox"_s << change << int(Qt::Key_Backspace) << QString();
    // Down in the closed box chooses the item "abc", so the text changes without any typing.
    QTest::newRow("TComboBox: a change handler destroys its control, Down")
        << u"TComboBox"_s << change << int(Qt::Key_Down) << QString();
    QTest::newRow("TScrollBar: a change handler destroys its control")
        << u"TScrollBar"_s << change << int(Qt::Key_Right) << QString();
}

// A handler may free the very control that called it, from any of its
// events; nothing of the control is touched after that.
void tst_Controls::handlerMayDestroyItsControl()
{
    QFETCH(QString, className);
    QFETCH(QString, event);
    QFETCH(int, key);
    QFETCH(QString, text);

    TTestForm form(nullptr);
    // Makes the control from its class name through the meta-object. The argument type has to be
    // spelled exactly as TComponent*, or no constructor is found and the result is null, which the
    // next check catches.
    auto* control = qobject_cast<TWinControl*>(FindComponentClass(className)->newInstance(Q_ARG(TComponent*, &form)));
    QVERIFY(control);
    control->SetParent(&form);
    // The text is set before the handler is attached; afterwards this very change would already
    // destroy the box.
    if (auto* box = qobject_cast<TComboBox*>(control)) {
        box->Items()->Add(u"abc"_s);
        box->SetText(u"ab"_s);
    }
    ChangeDestroyer destroyer;
    // A property takes the handler as a variant of its exact event type. The two events have
    // different types, so each is wrapped separately.
    const QVariant handler = event == u"OnKeyPress"
        ? QVariant::fromValue(TKeyPressEvent(&form, &TTestForm::DestroyingKeyPress))
        : QVariant::fromValue(TNotifyEvent(&destroyer, &ChangeDestroyer::Change));
    // setProperty() gives false for a property that the class does not declare, so a misspelt
    // event cannot pass as a handler that never ran.
    QVERIFY(control->setProperty(qPrintable(event), handler));
    QVERIFY(showActive(&form));
    control->SetFocus();
    // The control and its widget are watched separately, because they need not disappear at the
    // same moment.
    const QPointer<TWinControl> alive = control;
    const QPointer<QWidget> widget = control->widget();

    // The key goes to the focused widget, which for a combo box is the field inside it and not the
    // box's own widget.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(key), text, Qt::NoModifier);
    QVERIFY(!alive);
    QCOMPARE(form.ControlCount(), 0);
    // The control has to be gone as soon as the key returns, but its widget may still be on the
    // call stack of that event. The check therefore lets events run until the widget is deleted.
    QTRY_VERIFY(!widget);
}

namespace {

// Counts OnChange calls. The test expects none, so any late event that still reached the control's
// handler would show up as a number above 0.
struct ChangeCounter : QObject {
    int count = 0;
    void Change(TObject* /*Sender*/) { ++count; }
};

} // namespace

// The field and the list of a combo box go with its widget, after the
// control itself: their last events (the focus leaving, the list closing)
// must not reach it.
void tst_Controls::comboBoxDestroyedWhileInUse()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    auto* box = place<TComboBox>(&form, &form);
    box->Items()->Assign({u"один"_s, u"два"_s});
    ChangeCounter changes;
    box->SetOnChange(TNotifyEvent(&changes, &ChangeCounter::Change));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
    box->SetFocus();
    auto* combo = static_cast<QComboBox*>(box->widget());
    // Alt+Down opens the list. The plain Down after it moves the highlight in the open list and
    // chooses nothing, so it must not count as a change either.
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(combo->view()->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Down);
    const QPointer<QWidget> field = combo->lineEdit();
    const QPointer<QWidget> list = combo->view();

    delete box;
    QVERIFY(!field && !list);
    // Only the memo is left on the form. The typing that follows shows that the focus can move on
    // although the control that held it was destroyed.
    QCOMPARE(form.ControlCount(), 1);
    QCOMPARE(changes.count, 0);
    memo->SetFocus();
    QTest::keyClick(memo->widget(), Qt::Key_A);
    QCOMPARE(memo->Lines()->Text(), u"a"_s);
}

void tst_Controls::comboBoxOffersEnterToTheFormUnlessItsListIsOpen_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("listOpen");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QString>("text");

    QTest::newRow("Enter presses the default button") << int(Qt::Key_Return) << false << 1 << u"free"_s;
    QTest::newRow("keypad Enter presses it too") << int(Qt::Key_Enter) << false << 1 << u"free"_s;
    QTest::newRow("Esc presses the cancel button") << int(Qt::Key_Escape) << false << 2 << u"free"_s;
    // Both Down keys are sent before Enter: from no current item, the first reaches row 0 and the
    // second row 1, "два".
    QTest::newRow("Enter in the open list chooses the item") << int(Qt::Key_Return) << true << 0 << u"два"_s;
    // The same two Down keys come first, but Esc abandons the highlighted item, so the text stays
    // "free" and the cancel button is not pressed.
    QTest::newRow("Esc in the open list closes it") << int(Qt::Key_Escape) << true << 0 << u"free"_s;
}

// With its list closed, a combo box is a field like any other: the form's
// default and cancel buttons take Enter and Esc. An open list takes them.
void tst_Controls::comboBoxOffersEnterToTheFormUnlessItsListIsOpen()
{
    QFETCH(int, key);
    QFETCH(bool, listOpen);
    QFETCH(int, clicked);
    QFETCH(QString, text);

    TForm form(nullptr);
    auto* box = place<TComboBox>(&form, &form);
    box->Items()->Assign({u"один"_s, u"два"_s});
    // A text that matches no item, so the two possible outcomes, text kept or item chosen, cannot
    // be mistaken for each other.
    box->SetText(u"free"_s);
    auto* ok = place<TButton>(&form, &form);
    ok->SetDefault(true);
    auto* cancel = place<TButton>(&form, &form);
    cancel->SetCancel(true);
    int pressed = 0;
    // The lambdas write to a local variable, which stays alive because the buttons click during
    // the key event sent further down.
    connect(static_cast<QPushButton*>(ok->widget()), &QPushButton::clicked, this, [&] { pressed = 1; });
    connect(static_cast<QPushButton*>(cancel->widget()), &QPushButton::clicked, this, [&] { pressed = 2; });
    QVERIFY(showActive(&form));
    box->SetFocus();
    auto* combo = static_cast<QComboBox*>(box->widget());
    if (listOpen) {
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Down);
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(pressed, clicked);
    QCOMPARE(box->Text(), text);
    // Without an open list this holds from the start; with one, closing may take a few turns of
    // the event loop, hence the retry.
    QTRY_VERIFY(!combo->view()->isVisible());
    // A QComboBox normally adds unknown text to its items on Enter. The count shows that "free"
    // was not added next to the two given.
    QCOMPARE(box->Items()->Count(), 2);
}

// In the classic look the button that Enter would press, the default one
// or the focused one, is drawn framed; every other button keeps a bevel as
// large as itself.
void tst_Controls::buttonEnterWouldPressIsFramedInTheClassicLook()
{
    // setStyle() does not take ownership. The style is declared before the form, so it is
    // destroyed after the buttons that use it.
    const std::unique_ptr<QStyle> classic(QStyleFactory::create(u"Windows"_s));
    TForm form(nullptr);
    auto* edit = place<TEdit>(&form, &form);
    auto* ok = place<TButton>(&form, &form);
    ok->SetBounds(8, 40, 75, 25);
    ok->SetDefault(true);
    auto* cancel = place<TButton>(&form, &form);
    cancel->SetBounds(100, 40, 75, 25);
    for (TButton* button : {ok, cancel})
        button->widget()->setStyle(classic.get());
    QVERIFY(showActive(&form));

    // The frame is a line of the shadow colour down the left edge; a bevel
    // that fills the button starts there with its light side.
    const auto leftEdge = [](TButton* button) {
        const QImage image = button->widget()->grab().toImage();
        const QPalette palette = button->widget()->palette();
        QString edge;
        // Leaves out the rows near both ends, where the corners belong to other edges. For a
        // button 25 pixels high, rows 2 to 21 are read.
        for (int y = 2; y < image.height() - 3; ++y) {
            const QRgb c = image.pixel(0, y);
            const QString kind = c == palette.color(QPalette::Shadow).rgb() ? u"frame"_s
                : c == palette.color(QPalette::Light).rgb()                 ? u"bevel"_s
                                                                            : QColor(c).name();
            // A clean edge has one colour all the way down. A second colour gives "mixed", and a
            // colour that is neither of the two expected is returned by its code, so a failure
            // shows what was painted.
            if (!edge.isEmpty() && kind != edge)
                return u"mixed"_s;
            edge = kind;
        }
        return edge;
    };
    // With the focus in a field, Enter would press the default button, so that one carries the
    // frame.
    edit->SetFocus();
    QCOMPARE(leftEdge(ok), u"frame"_s);
    QCOMPARE(leftEdge(cancel), u"bevel"_s);
    // A focused button takes Enter for itself. The frame has to leave the default button and
    // return to it once the focus goes back to the field.
    cancel->SetFocus();
    QCOMPARE(leftEdge(ok), u"bevel"_s);
    QCOMPARE(leftEdge(cancel), u"frame"_s);
    ok->SetFocus();
    QCOMPARE(leftEdge(ok), u"frame"_s);
    QCOMPARE(leftEdge(cancel), u"bevel"_s);
    edit->SetFocus();
    QCOMPARE(leftEdge(ok), u"frame"_s);
    QCOMPARE(leftEdge(cancel), u"bevel"_s);
}

void tst_Controls::doubleClickStaysWithTheControlItLandsOn()
{
    TTestForm form(nullptr);
    auto* memo = new TMemo(&form);
    memo->SetName(u"Memo1"_s);
    memo->SetParent(&form);
    memo->SetBounds(0, 0, 300, 200);
    auto* list = new TListBox(&form);
    list->SetName(u"List1"_s);
    list->SetParent(memo);
    list->SetBounds(10, 10, 150, 100);
    // Both controls share one handler that records who called it, so a double click passed up from
    // the list to the memo would add a second name.
    for (TControl* control : {static_cast<TControl*>(memo), static_cast<TControl*>(list)})
        control->SetOnDblClick(TNotifyEvent(&form, &TTestForm::ControlDblClick));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));

    // On the list's items and on its frame: the list alone hears of it.
    QTest::mouseDClick(list->clientWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // This point is on the list's left border, outside its client widget, so the event takes
    // another route than the one before and still has to end at the list.
    QTest::mouseDClick(list->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 50));
    QCOMPARE(form.doubleClicked, QStringList({u"List1"_s, u"List1"_s}));

    // A disabled list hears nothing, and passes nothing on.
    form.doubleClicked.clear();
    list->SetEnabled(false);
    QTest::mouseDClick(list->clientWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(form.doubleClicked, QStringList());
    QVERIFY(static_cast<QPlainTextEdit*>(memo->widget())->textCursor().selectedText().isEmpty());
}

// The stored outer size does not fit the controls; AutoSize makes the client
// area fit them once the form is read, and keeps it fitting.
void tst_Controls::autoSizedFormEnclosesItsVisibleControls()
{
    TTestForm form(nullptr);
    ReadForm(&form,
        uR"({"class": "TTestForm", "name": "Form1",
        "properties": {"AutoSize": true, "Width": 200, "Height": 100},
        "children": [
            {"class": "TMemo", "name": "Memo1", "properties": {"Left": 10, "Top": 20, "Width": 300, "Height": 150}},
            {"class": "TListBox", "name": "List1", "properties": {"Left": 40, "Top": 5, "Width": 50, "Height": 190}}]})"_s
            .toUtf8());
    // The size comes from the furthest edges: 10 + 300 = 310 from the memo and 5 + 190 = 195 from
    // the list. The stored 200 by 100 is overruled.
    QCOMPARE(QSize(form.ClientWidth(), form.ClientHeight()), QSize(310, 195));
    // The outer size adds the frame: 8 pixels across and 34 down, so 310 by 195 becomes 318 by
    // 229.
    QCOMPARE(QSize(form.Width(), form.Height()), QSize(318, 229));
    QCOMPARE(form.widget()->size(), QSize(310, 195));
    // Its size is the controls' to decide, not the user's.
    QCOMPARE(form.widget()->maximumSize(), QSize(310, 195));

    // The memo now reaches 10 + 400 = 410 to the right but only 120 down, so the list's lower edge
    // at 195 still sets the height.
    form.Memo1->SetBounds(10, 20, 400, 100);
    QCOMPARE(form.widget()->size(), QSize(410, 195));
    // Hidden controls do not count: without the list, the memo's lower edge at 20 + 100 = 120
    // decides the height.
    form.List1->Hide();
    QCOMPARE(form.widget()->size(), QSize(410, 120));
    // Once AutoSize is off, the form keeps the size it has: narrowing the memo to 100 no longer
    // pulls it in.
    form.SetAutoSize(false);
    form.Memo1->SetWidth(100);
    QCOMPARE(form.widget()->size(), QSize(410, 120));
}

void tst_Controls::boundsSetInCodeAreHeldToWhatAWindowCanHave_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("held");

    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    QTest::newRow("within") << -32768 << 32767 << 32767 << 0 << QRect(-32768, 32767, 32767, 0);
    QTest::newRow("largest integers") << most << most << most << most << QRect(32767, 32767, 32767, 32767);
    QTest::newRow("smallest integers") << least << least << least << least << QRect(-32768, -32768, 0, 0);
    // Each value is one step outside its range: 32768 goes back to 32767, -32769 to -32768, and a
    // height of -1 to 0. Positions may be negative, sizes may not.
    QTest::newRow("one past each limit") << 32768 << -32769 << 32768 << -1 << QRect(32767, -32768, 32767, 0);
    QTest::newRow("Qt's largest widget") << 0 << 0 << 16777215 << 16777216 << QRect(0, 0, 32767, 32767);
}

// A position or size set in code beyond what a window can have takes the
// nearest that it can, and so does the form that sizes itself to it.
void tst_Controls::boundsSetInCodeAreHeldToWhatAWindowCanHave()
{
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRect, held);

    TForm form(nullptr);
    // Switched on before the memo gets its bounds, so the form has to follow extreme values too.
    form.SetAutoSize(true);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetBounds(left, top, width, height);
    QCOMPARE(QRect(memo->Left(), memo->Top(), memo->Width(), memo->Height()), held);
    // The control's numbers and the real widget must agree; holding only one of them would let the
    // two drift apart.
    QCOMPARE(memo->widget()->geometry(), held);
    // Left plus width is used because QRect::right() lies one pixel short of it. For -32768 and a
    // width of 32767 the sum is -1, taken as 0, which leaves the frame's 8 pixels. For 32767
    // twice, the result is held to 32767 below.
    const int enclosed = std::max(0, held.left() + held.width()) + TForm::FrameLeft + TForm::FrameRight;
    QCOMPARE(form.Width(), std::min(enclosed, 32767));
    form.SetClientWidth(width);
    form.SetClientHeight(height);
    // The outer size is what is limited, so the client area must leave room for the frame: 32767 -
    // 8 = 32759 across and 32767 - 34 = 32733 down.
    QVERIFY(form.ClientWidth() <= 32759 && form.ClientHeight() <= 32733);
}

void tst_Controls::clickOnTheFormLeavesTheFocusAlone()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetBounds(8, 8, 100, 50);
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(form.widget()));
    QCOMPARE(QApplication::focusWidget(), memo->widget());
    // The memo starts at 8, 8, so this point is bare form. The click must not take the focus away
    // from the control that has it.
    QTest::mouseClick(form.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QCOMPARE(QApplication::focusWidget(), memo->widget());
}

void tst_Controls::childOfAScrolledMemoKeepsItsPlace()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetBounds(0, 0, 200, 80);
    auto* list = place<TListBox>(&form, memo);
    list->SetBounds(10, 20, 50, 30);
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));

    // Scrolled while shown, and while hidden.
    memo->Lines()->Assign(QStringList(40, u"line"_s));
    auto* edit = static_cast<QPlainTextEdit*>(memo->widget());
    // Moving the caret to the end of forty lines forces a scroll in a memo 80 pixels high. Qt
    // moves the child widgets of a scrolled viewport along with its contents, so the list has to
    // be put back to its own place.
    edit->moveCursor(QTextCursor::End);
    QVERIFY(edit->verticalScrollBar()->value() > 0);
    QCOMPARE(list->widget()->geometry(), QRect(10, 20, 50, 30));
    list->Hide();
    // Scrolls back while the list is hidden. Its place must be right when it is shown again,
    // without another scroll to correct it.
    edit->moveCursor(QTextCursor::Start);
    QCOMPARE(edit->verticalScrollBar()->value(), 0);
    list->Show();
    QCOMPARE(list->widget()->geometry(), QRect(10, 20, 50, 30));
}

void tst_Controls::memoLinesAreDisplayedLines()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->Font()->SetName(u"Courier New"_s);
    memo->Font()->SetHeight(-13);
    // Narrow enough for the first paragraph to take several lines, while the short second
    // paragraph stays on one.
    memo->SetBounds(0, 0, 120, 100);
    memo->SetText(u"alpha beta gamma delta epsilon\nzeta"_s);

    // One paragraph wraps at the memo's width into several lines, before
    // the memo is first shown as after.
    TStrings* lines = memo->Lines();
    // Counted before the form is shown, which requires a layout at the width the memo is going to
    // have. The same count is expected after showing.
    const int count = lines->Count();
    QVERIFY(count > 2);
    // Reading them leaves the memo as it was: Qt still holds its resize.
    QVERIFY(memo->widget()->testAttribute(Qt::WA_PendingResizeEvent));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
    QCOMPARE(lines->Count(), count);
    // A line keeps the space at which it was wrapped. That is why joining the lines with nothing
    // between them gives back the paragraph, with just the line break before "zeta" missing.
    QCOMPARE(lines->Strings(0), u"alpha beta "_s);
    QCOMPARE(lines->Strings(lines->Count() - 1), u"zeta"_s);
    QCOMPARE(lines->ToStringList().join(QString()), u"alpha beta gamma delta epsilonzeta"_s);

    // Writing a line replaces that piece alone and leaves the caret after it.
    lines->SetStrings(1, u"G "_s);
    QVERIFY(memo->Text().startsWith(u"alpha beta G "_s));
    const QString written = lines->Strings(0) + lines->Strings(1);
    // The caret ends directly after the new piece: "alpha beta " has 11 characters and "G " two
    // more, which makes 13.
    QCOMPARE(static_cast<QPlainTextEdit*>(memo->widget())->textCursor().position(), int(u"alpha beta G "_s.size()));
    QVERIFY(written.startsWith(u"alpha beta G"_s));

    // The memo's text is its paragraphs, whatever the wrapping.
    QCOMPARE(lines->Text(), memo->Text());
    // Wrapped lines add no line breaks to the text. The one that is there separates the two
    // paragraphs.
    QCOMPARE(memo->Text().count(u'\n'), 1);

    // Deleting the last line takes the line break before it; a wrapped last
    // piece has none, and takes nothing of the piece before it.
    lines->Delete(lines->Count() - 1);
    QVERIFY(!memo->Text().contains(u'\n'));
    // After "zeta" has gone, the last displayed line is a wrapped piece of the first paragraph.
    // Deleting it must leave this piece before it whole, including its end.
    const QString beforeLast = lines->Strings(lines->Count() - 2);
    lines->Delete(lines->Count() - 1);
    QVERIFY(memo->Text().endsWith(beforeLast));
    QVERIFY_THROWS_EXCEPTION(EStringListError, lines->Strings(lines->Count() + 1));
}

void tst_Controls::memoLinesKeepTheTextAsWritten()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetBounds(0, 0, 300, 100);
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(form.widget()));

    // A no-break space is read back as it is, not as a plain space.
    memo->Lines()->Assign({u"a\u00A0b"_s});
    // Qt's plain text functions turn U+00A0 into a space, so lines read through them would not
    // match here.
    QCOMPARE(memo->Lines()->Strings(0), u"a\u00A0b"_s);

    // Shift+Enter starts a new line like Enter, not a break inside the line.
    memo->SetText(QString());
    QTest::keyClicks(memo->widget(), u"abc"_s);
    QTest::keyClick(memo->widget(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(memo->widget(), u"def"_s);
    QCOMPARE(memo->Lines()->ToStringList(), QStringList({u"abc"_s, u"def"_s}));
    memo->Lines()->SetStrings(0, u"ABC"_s);
    QCOMPARE(memo->Text(), u"ABC\ndef"_s);
}

namespace {

// The lines Qt's own breaker makes of the memo's paragraphs at the width the
// memo shows them, wrapping at word boundaries or anywhere.
QStringList qtWrappedLines(TMemo* memo)
{
    auto* edit = static_cast<QPlainTextEdit*>(memo->widget());
    QTextDocument* document = edit->document();
    // A copy of the option is changed, so the memo's own document keeps its wrap mode and the
    // measurement does not disturb what it measures.
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The text runs between the document's margins, so the usable width is the viewport less one
    // margin on either side.
    const qreal width = edit->viewport()->width() - 2 * document->documentMargin();
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A separate layout with the same font and paint device breaks the paragraph afresh,
        // independently of any lines the memo has already worked out.
        QTextLayout layout(block.text(), document->defaultFont(), edit->viewport());
        layout.setTextOption(option);
        layout.beginLayout();
        // createLine() gives an invalid line once the text is used up. An empty paragraph still
        // yields one line of length 0, so blank lines are counted.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the start and length are read, since it decides how
            // much text the line takes.
            line.setLineWidth(width);
            lines.append(block.text().mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    // An empty last paragraph is not an entry in the memo's list: text ending in a line break
    // would otherwise give one line too many. A single empty line stays.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

void tst_Controls::memoLinesBreakAsQtWraps_data()
{
    QTest::addColumn<QString>("text");
    // Three hundred characters without a space, far wider than the memo, so the break has to fall
    // inside the word.
    const QString longWord = QString(u"abcdefghij"_s).repeated(30);
    QTest::newRow("words") << u"if Button1.Top > 0 then Caption := IntToStr(Button1.Left) + ' px'; end;"_s;
    QTest::newRow("a long word alone") << longWord;
    QTest::newRow("a long word among short ones") << u"begin "_s + longWord + u" end; x := y"_s;
    // The end of the long word leaves a partly filled line, and the question is whether the next
    // word goes there or starts a line of its own.
    QTest::newRow("a word that just fits after a long one") << longWord + u" "_s + QString(u'w').repeated(30);
    QTest::newRow("hyphens, tabs and runs of spaces") << u"well-known\tsemi-colon;   spaced\t\tout-"_s.repeated(6);
    // The no-break space joins two words into one unit, which may not be parted where an ordinary
    // space would allow it.
    QTest::newRow("Cyrillic and no-break spaces") << u"Завершение\u00A0кода и "_s.repeated(8) + longWord;
    // Includes an empty paragraph between two line breaks, which has to appear as an empty line in
    // its place.
    QTest::newRow("paragraphs") << u"short\n"_s + longWord + u"\n\nlast line of the text, wrapped at a word"_s;
}

void tst_Controls::memoLinesBreakAsQtWraps()
{
    QFETCH(QString, text);
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->Font()->SetName(u"Courier New"_s);
    memo->Font()->SetHeight(-13);
    memo->SetBounds(0, 0, 200, 100);
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
    memo->SetText(text);
    QCOMPARE(memo->Lines()->ToStringList(), qtWrappedLines(memo));
    // Typing into the text lays it out again the same way.
    QTest::keyClick(memo->widget(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo->widget(), u"zz"_s);
    QCOMPARE(memo->Lines()->ToStringList(), qtWrappedLines(memo));
}

void tst_Controls::memoLinesFollowChanges_data()
{
    QTest::addColumn<QString>("change");
    // Each name selects the branch of the same name in the test. A name without a branch would
    // change nothing and still pass, so the two lists have to be kept in step.
    for (const char* change : {"type", "enter", "backspace at a paragraph start", "insert", "delete", "set a line",
             "assign", "narrower while shown", "narrower while hidden", "font", "no word wrap"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void tst_Controls::memoLinesFollowChanges()
{
    // A memo whose lines were read before a change reads the same lines
    // after it as a memo made afresh in the changed state.
    QFETCH(QString, change);
    // Four paragraphs: words that wrap, a short one, eighty letters without a space, and a short
    // last one. A change in one of them can shift the lines of those after it.
    const QString text = u"alpha beta gamma delta\nepsilon\n"_s + QString(u"zeta"_s).repeated(20) + u"\neta theta"_s;
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->Font()->SetName(u"Courier New"_s);
    memo->Font()->SetHeight(-13);
    memo->SetBounds(0, 0, 150, 100);
    memo->SetText(text);
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
    TStrings* lines = memo->Lines();
    // Reads the lines before the change, so anything the memo remembers about them exists and
    // could be out of date afterwards.
    QVERIFY(lines->Count() > 6);
    auto* edit = static_cast<QPlainTextEdit*>(memo->widget());
    const auto caretAt = [edit](int position) {
        // textCursor() returns a copy. Moving the copy does nothing to the edit until it is set
        // back.
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    };
    if (change == u"type") {
        // Position 6 is the start of "beta", so the new word pushes the rest of the first
        // paragraph along.
        caretAt(6);
        QTest::keyClicks(edit, u"longerword "_s);
    } else if (change == u"enter") {
        // The third paragraph starts at 31, so position 40 is nine letters into its long run, and
        // Enter splits it in the middle of a word.
        caretAt(40);
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (change == u"backspace at a paragraph start") {
        // At the start of "epsilon", at position 23, Backspace removes the line break and the
        // first two paragraphs become one.
        caretAt(int(text.indexOf(u"epsilon"_s)));
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else if (change == u"insert") {
        lines->Insert(2, u"new line"_s);
    } else if (change == u"delete") {
        lines->Delete(1);
    } else if (change == u"set a line") {
        lines->SetStrings(3, u"replaced"_s);
    } else if (change == u"assign") {
        lines->Assign({u"one two three four five six"_s, u"seven"_s});
    } else if (change == u"narrower while shown") {
        memo->SetWidth(100);
    } else if (change == u"narrower while hidden") {
        // Hidden widgets may receive their resize late. The lines must already be those of the new
        // width when they are read.
        form.Hide();
        memo->SetWidth(100);
    } else if (change == u"font") {
        memo->Font()->SetHeight(-16);
    } else if (change == u"no word wrap") {
        memo->SetWordWrap(false);
    }
    // Read straight after the change and kept, before making a second form could give the first
    // one time to catch up.
    const QStringList actual = lines->ToStringList();

    TForm freshForm(nullptr);
    auto* fresh = place<TMemo>(&freshForm, &freshForm);
    // The font is copied from the changed memo, so the fresh one differs in nothing but its
    // history: it never held the earlier lines.
    fresh->Font()->Assign(*memo->Font());
    fresh->SetBounds(0, 0, memo->Width(), memo->Height());
    fresh->SetWordWrap(memo->WordWrap());
    fresh->SetText(memo->Text());
    QCOMPARE(actual, fresh->Lines()->ToStringList());
    QCOMPARE(lines->Count(), int(actual.size()));
    // The reference always wraps and takes its width from the viewport, so it serves only for a
    // wrapping memo that is on screen.
    if (memo->WordWrap() && form.Visible())
        QCOMPARE(actual, qtWrappedLines(memo));
}

void tst_Controls::memoLinesFromAListEndWithoutAnExtraEntry()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    // Two strings make two lines. A line break written after the last one would show up as a
    // third, empty entry.
    memo->Lines()->Assign({u"one"_s, u"two"_s});
    QCOMPARE(memo->Lines()->Count(), 2);
    QCOMPARE(memo->Lines()->ToStringList(), QStringList({u"one"_s, u"two"_s}));
    memo->Lines()->Insert(1, u"between"_s);
    QCOMPARE(memo->Lines()->ToStringList(), QStringList({u"one"_s, u"between"_s, u"two"_s}));
    // Deleting the first line has to take its line break along, or an empty line would remain at
    // the top.
    memo->Lines()->Delete(0);
    QCOMPARE(memo->Lines()->ToStringList(), QStringList({u"between"_s, u"two"_s}));
}

void tst_Controls::childrenFollowTheParentFontUntilGivenTheirOwn()
{
    TForm form(nullptr);
    form.Font()->SetName(u"Tahoma"_s);
    auto* inheriting = place<TMemo>(&form, &form);
    auto* own = place<TMemo>(&form, &form);
    // The list is two levels below the form, so the font has to be handed on by the memo between
    // them.
    auto* nested = place<TListBox>(&form, inheriting);
    // Setting a value of its own ends the following: ParentFont turns false and later changes of
    // the form's font pass this memo by.
    own->Font()->SetHeight(-16);
    QVERIFY(!own->ParentFont());

    form.Font()->SetHeight(-13);
    QCOMPARE(inheriting->Font()->Height(), -13);
    QCOMPARE(nested->Font()->Height(), -13);
    QCOMPARE(nested->widget()->font().pixelSize(), 13);
    QVERIFY(inheriting->ParentFont());
    QCOMPARE(own->Font()->Height(), -16);
    // The copy made on breaking away is complete: the name came from the form and stays, although
    // only the height was set here.
    QCOMPARE(own->Font()->Name(), u"Tahoma"_s);
}

void tst_Controls::listItemIndexIsMinusOneWithoutSelection()
{
    TForm form(nullptr);
    auto* list = place<TListBox>(&form, &form);
    QCOMPARE(list->ItemIndex(), -1);
    list->Items()->Assign({u"a"_s, u"b"_s});
    QCOMPARE(list->ItemIndex(), -1);
    list->SetItemIndex(1);
    QCOMPARE(list->ItemIndex(), 1);
    // With two items, 5 is past the end. It clears the selection and is not held to the last item.
    list->SetItemIndex(5);
    QCOMPARE(list->ItemIndex(), -1);
    list->SetItemIndex(0);
    list->Items()->Delete(0);
    QCOMPARE(list->Items()->ToStringList(), QStringList({u"b"_s}));
}

void tst_Controls::listKeepsItsSelection_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");

    QTest::newRow("click below the items") << u"click below"_s << 1;
    // Qt would normally take the selection off an item clicked with Ctrl. This list keeps one item
    // selected whatever the user does, so 1 is expected.
    QTest::newRow("Ctrl+click on the selected item") << u"ctrl-click selected"_s << 1;
    QTest::newRow("Ctrl+Space") << u"ctrl-space"_s << 1;
    QTest::newRow("click on another item") << u"click other"_s << 2;
    QTest::newRow("Ctrl+click on another item") << u"ctrl-click other"_s << 2;
}

void tst_Controls::listKeepsItsSelection()
{
    QFETCH(QString, action);
    QFETCH(int, expected);

    TForm form(nullptr);
    auto* list = place<TListBox>(&form, &form);
    list->SetBounds(0, 0, 150, 100);
    list->Items()->Assign({u"a"_s, u"b"_s, u"c"_s});
    // The middle item is selected first, so the rows that expect 1 prove the selection stayed and
    // those that expect 2 prove it moved.
    list->SetItemIndex(1);
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
    list->SetFocus();

    QWidget* viewport = list->clientWidget();
    if (action == u"click below") {
        // Twenty pixels under the last item's lower edge. The check that follows makes sure the
        // point really is empty.
        const QPoint below(10, itemRect(list, 2).bottom() + 20);
        QVERIFY(!view(list)->itemAt(below));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, below);
    } else if (action == u"ctrl-click selected") {
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, itemRect(list, 1).center());
    } else if (action == u"ctrl-space") {
        QTest::keyClick(list->widget(), Qt::Key_Space, Qt::ControlModifier);
    } else if (action == u"click other") {
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, itemRect(list, 2).center());
    } else {
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, itemRect(list, 2).center());
    }
    QCOMPARE(list->ItemIndex(), expected);
    // The view's own selection is counted too, because the current item can be right while
    // nothing, or more than one item, is marked.
    QCOMPARE(view(list)->selectedItems().size(), 1);
}

void tst_Controls::listTypeAheadSelectsTheFirstMatch_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<TimedKey>>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one letter") << -1 << QList<TimedKey>{{0, u"д"_s}} << u"Два"_s;
    // After 700 ms the letter starts a new search, which again begins at the top. It does not step
    // on to "Девять", the next item with that letter.
    QTest::newRow("the same letter again after the interval")
        << -1 << QList<TimedKey>{{0, u"д"_s}, {700, u"д"_s}} << u"Два"_s;
    // The search does not begin at the current item: from "Девять" at row 8, the letters "дв" find
    // "Два" at row 1 and not "Двенадцать" further down.
    QTest::newRow("letters within the interval, from a later item")
        << 8 << QList<TimedKey>{{0, u"д"_s}, {100, u"в"_s}} << u"Два"_s;
    QTest::newRow("letter case ignored") << -1 << QList<TimedKey>{{0, u"Д"_s}, {50, u"в"_s}, {100, u"Е"_s}}
                                         << u"Двенадцать"_s;
    // Exactly 500 ms still belongs to the same search, so "де" is looked up and finds "Девять". A
    // new search for "е" alone would find nothing.
    QTest::newRow("a letter 500 ms after the last goes on with the search")
        << -1 << QList<TimedKey>{{0, u"д"_s}, {500, u"е"_s}} << u"Девять"_s;
    // One millisecond more and "ч" stands alone, which finds "Четыре". Had the search gone on,
    // "тч" would match no item and "Три" would have stayed.
    QTest::newRow("a letter 501 ms after the last starts a new search")
        << -1 << QList<TimedKey>{{0, u"т"_s}, {501, u"ч"_s}} << u"Четыре"_s;
    // The ten keys take 360 ms together, 40 ms apart. The space has to join the search text, for
    // without it "Двадцать один" could not be told from "Двадцать".
    QTest::newRow("a space inside the search")
        << -1
        << QList<TimedKey>{{0, u"д"_s}, {40, u"в"_s}, {80, u"а"_s}, {120, u"д"_s}, {160, u"ц"_s}, {200, u"а"_s},
               {240, u"т"_s}, {280, u"ь"_s}, {320, u" "_s}, {360, u"о"_s}}
        << u"Двадцать один"_s;
    // Row 4 is "Пять". A search without a match leaves the selection where it was.
    QTest::newRow("no item begins with the letters") << 4 << QList<TimedKey>{{0, u"ж"_s}} << u"Пять"_s;
    // "ш" selects "Шесть". No item begins with "шу", so the second letter changes nothing.
    QTest::newRow("no item begins with the whole search")
        << 0 << QList<TimedKey>{{0, u"ш"_s}, {100, u"у"_s}} << u"Шесть"_s;
}

void tst_Controls::listTypeAheadSelectsTheFirstMatch()
{
    QFETCH(int, start);
    QFETCH(QList<TimedKey>, keys);
    QFETCH(QString, expected);

    TForm form(nullptr);
    TListBox* list = placeNumberList(form, 0, 120, 100);
    QVERIFY(showAndFocus(form, list));
    // Set after the list has the focus, so that nothing the focus does to the current item can
    // replace the starting row, in particular -1.
    list->SetItemIndex(start);
    typeTimed(list->widget(), keys);
    // Checked first so that a missing selection fails here and is not passed to Strings() as index
    // -1.
    QVERIFY(list->ItemIndex() >= 0);
    QCOMPARE(list->Items()->Strings(list->ItemIndex()), expected);
}

void tst_Controls::listColumnsLayOutTheItems_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columnWidth");

    // The client area is the list less a border of 2 pixels a side.
    QTest::newRow("one column as wide as the list") << 1 << 169 << 165;
    // 169 less the two borders leaves 165, and half of that, 82.5, is cut to 82.
    QTest::newRow("two columns, the fraction dropped") << 2 << 169 << 82;
    QTest::newRow("three columns") << 3 << 169 << 55;
    // 165 / 400 would be 0. A column is at least one pixel wide, so that the items still have a
    // place.
    QTest::newRow("more columns than pixels") << 400 << 169 << 1;
}

void tst_Controls::listColumnsLayOutTheItems()
{
    QFETCH(int, columns);
    QFETCH(int, width);
    QFETCH(int, columnWidth);

    TForm form(nullptr);
    // A height of 97 less 4 for the borders leaves room for four whole items of 19 pixels, with
    // some to spare even where a scroll bar takes its share.
    TListBox* list = placeNumberList(form, columns, width, 97);
    QVERIFY(showAndFocus(form, list));
    QListWidget* l = view(list);
    QCOMPARE(l->frameWidth(), TListBox::BorderWidth);
    QCOMPARE(l->viewport()->geometry().topLeft(), QPoint(2, 2));
    QCOMPARE(l->viewport()->width(), width - 4);

    // Down the first column, then on at the top of the next; only the
    // columns scroll.
    const int perColumn = (l->viewport()->height()) / 19;
    QCOMPARE(perColumn, 4);
    // Row 5, for example, is the second item of the second column: 5 / 4 gives column 1 and 5 % 4
    // gives place 1, so it lies at (columnWidth, 19).
    for (int row = 0; row < Numbers.size(); ++row)
        QCOMPARE(itemRect(list, row), QRect((row / perColumn) * columnWidth, (row % perColumn) * 19, columnWidth, 19));
    // Rounded up: 22 items at 4 per column need (22 + 3) / 4 = 6 columns.
    const int usedColumns = (int(Numbers.size()) + perColumn - 1) / perColumn;
    // Six columns of 82 pixels take 492 and need the bar; six columns of one pixel fit into 165
    // and must not show it.
    QCOMPARE(l->horizontalScrollBar()->isVisible(), usedColumns * columnWidth > l->viewport()->width());
    QVERIFY(!l->verticalScrollBar()->isVisible());

    // The columns follow the list's width.
    list->SetWidth(width + 60);
    // The widened list has width + 60 - 4 pixels inside. For two columns that is 225 / 2 = 112.
    const int wider = std::max(1, (width + 56) / columns);
    // Item 4 is the first of the second column, so its left edge shows the new column width
    // directly.
    QCOMPARE(itemRect(list, perColumn), QRect(wider, 0, wider, 19));

    // No columns: one column that scrolls vertically.
    list->SetColumns(0);
    // The same item 4 now lies under item 3, at 4 * 19 = 76, and is as wide as the viewport.
    QCOMPARE(itemRect(list, perColumn), QRect(0, perColumn * 19, l->viewport()->width(), 19));
    QVERIFY(l->verticalScrollBar()->isVisible());
    QVERIFY(!l->horizontalScrollBar()->isVisible());
}

void tst_Controls::listItemsAreTheStoredHeight()
{
    TForm form(nullptr);
    TListBox* list = placeNumberList(form, 0, 120, 100);
    QVERIFY(showAndFocus(form, list));
    QCOMPARE(list->ItemHeight(), 19);
    // The last font is much higher than 19 pixels. A stored item height holds even then, so no
    // size of the font may move the rows.
    for (int height : {-16, -8, -30}) {
        list->Font()->SetHeight(height);
        // Row 3 tests the three items above it as well: if one of them had another height, it
        // would not start at 57.
        QCOMPARE(itemRect(list, 3), QRect(0, 3 * 19, view(list)->viewport()->width(), 19));
    }

    // Until one is stored, items are as high as a line of the font.
    auto* plain = place<TListBox>(&form, &form);
    plain->Items()->Assign(Numbers);
    plain->Font()->SetHeight(-24);
    // Measured on the widget's font, so the expected height is that of the face really in use.
    const int line = QFontMetrics(plain->widget()->font()).height();
    QCOMPARE(plain->ItemHeight(), line);
    QCOMPARE(view(plain)->visualItemRect(view(plain)->item(1)).topLeft(), QPoint(0, line));
    // A height of 0 is refused with an exception and not replaced by some usable value; so is a
    // negative number of columns in the next check.
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, plain->SetItemHeight(0));
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, plain->SetColumns(-1));
}

void tst_Controls::listIntegralHeightShowsWholeItems_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("integral");
    QTest::addColumn<int>("shownHeight");

    QTest::newRow("eleven items and part of a twelfth") << 225 << false << 225;
    // 225 less 4 leaves 221, which holds 11 items (209 pixels). With the borders back, the list is
    // shown 213 high.
    QTest::newRow("cut to eleven items") << 225 << true << 213;
    QTest::newRow("already eleven items") << 213 << true << 213;
    // 212 less 4 is 208, one pixel short of eleven items, so ten are shown: 190 + 4 = 194.
    QTest::newRow("one pixel short of eleven") << 212 << true << 194;
}

void tst_Controls::listIntegralHeightShowsWholeItems()
{
    QFETCH(int, height);
    QFETCH(bool, integral);
    QFETCH(int, shownHeight);

    TForm form(nullptr);
    TListBox* list = placeNumberList(form, 0, 81, height);
    QVERIFY(showAndFocus(form, list));
    list->SetIntegralHeight(integral);
    QCOMPARE(list->widget()->height(), shownHeight);
    // The control still reports the height it was given, and only the widget is cut. That is what
    // lets the full height return when the setting is switched off.
    QCOMPARE(list->Height(), height);
    QCOMPARE(view(list)->viewport()->height(), shownHeight - 4);

    // Switched off, the list shows its whole height again.
    list->SetIntegralHeight(false);
    QCOMPARE(list->widget()->height(), height);
}

void tst_Controls::listKeysMoveTheSelectionIntoView_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("expected");

    // 169 x 97: four whole items in one column, or four items per column.
    QTest::newRow("Down") << 0 << 0 << QList<int>{Qt::Key_Down} << 1;
    QTest::newRow("Up at the top") << 0 << 0 << QList<int>{Qt::Key_Up} << 0;
    // Without columns, Right and Left act as Down and Up: one item at a time.
    QTest::newRow("Right in one column") << 0 << 5 << QList<int>{Qt::Key_Right} << 6;
    QTest::newRow("Left in one column") << 0 << 5 << QList<int>{Qt::Key_Left} << 4;
    // Four whole items fit, so the page reaches row 3. The page after it goes three rows further,
    // to 6, which keeps the old last item in view.
    QTest::newRow("Page Down to the last whole item") << 0 << 0 << QList<int>{Qt::Key_PageDown} << 3;
    QTest::newRow("Page Down twice") << 0 << 0 << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << 6;
    // A page up is the same step backwards: 10 - 3 = 7.
    QTest::newRow("Page Up") << 0 << 10 << QList<int>{Qt::Key_PageUp} << 7;
    QTest::newRow("End") << 0 << 0 << QList<int>{Qt::Key_End} << 21;
    QTest::newRow("End then Home") << 0 << 5 << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
    // With nothing selected, Down starts at the first item and does not skip to the second.
    QTest::newRow("Down from no selection") << 0 << -1 << QList<int>{Qt::Key_Down} << 0;
    QTest::newRow("Down to the next column") << 2 << 3 << QList<int>{Qt::Key_Down} << 4;
    // A step to the right keeps the place in the column: 1 + 4 = 5. Three such steps, as in the
    // next row, lead to 13.
    QTest::newRow("Right by a column") << 2 << 1 << QList<int>{Qt::Key_Right} << 5;
    QTest::newRow("Right three columns") << 3 << 1 << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << 13;
    QTest::newRow("Left by a column") << 2 << 9 << QList<int>{Qt::Key_Left} << 5;
    // There is no column to the left of row 2, so the selection goes to the very first item.
    QTest::newRow("Left in the first column") << 2 << 2 << QList<int>{Qt::Key_Left} << 0;
    // 19 + 4 = 23 is past the last item, so the selection stops at 21.
    QTest::newRow("Right in the last column") << 2 << 19 << QList<int>{Qt::Key_Right} << 21;
    // Two columns of four are in view, so a page is eight items: 1 + 8 = 9. With one column in
    // view it is four, as the next row shows.
    QTest::newRow("Page Down by the columns in view") << 2 << 1 << QList<int>{Qt::Key_PageDown} << 9;
    QTest::newRow("Page Down in one column at a time") << 1 << 1 << QList<int>{Qt::Key_PageDown} << 5;
    QTest::newRow("End in columns") << 3 << 0 << QList<int>{Qt::Key_End} << 21;
}

void tst_Controls::listKeysMoveTheSelectionIntoView()
{
    QFETCH(int, columns);
    QFETCH(int, start);
    QFETCH(QList<int>, keys);
    QFETCH(int, expected);

    TForm form(nullptr);
    TListBox* list = placeNumberList(form, columns, 169, 97);
    QVERIFY(showAndFocus(form, list));
    list->SetItemIndex(start);
    for (int key : keys)
        QTest::keyClick(list->widget(), Qt::Key(key));
    QCOMPARE(list->ItemIndex(), expected);
    // The whole item has to be visible and not just a part of it, so the scrolling is tested
    // together with the selection.
    QVERIFY(view(list)->viewport()->rect().contains(itemRect(list, expected)));
}

void tst_Controls::listLayoutSettingsReadTogether()
{
    // Height, item height and the integral height come together only once
    // the list is loaded, whatever order they are applied in.
    TTestForm form(nullptr);
    // The integral height depends on the item height and the columns, so cutting the list while
    // the settings are still coming in would use unfinished numbers.
    ReadForm(&form, uR"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TMemo", "name": "Memo1"},
        {"class": "TListBox", "name": "List1", "properties": {
            "Width": 169, "Height": 120, "Columns": 2, "IntegralHeight": true, "ItemHeight": 19,
            "Font": {"Height": -16}, "ParentFont": false,
            "Items": {"Strings": ["Один", "Два", "Три", "Четыре", "Пять", "Шесть", "Семь"]},
            "ItemIndex": 6}}]})"_s.toUtf8());
    TListBox* list = form.List1;
    // The thickness of the scroll bar depends on the style, so it is asked for and not assumed.
    const int bar = list->widget()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Qt's list layout wants one pixel below the last item of a column.
    const int items = (120 - 4 - bar - 1) / 19;
    // With a bar of 16 pixels, for example, (120 - 4 - 16 - 1) / 19 gives 5 items, and the list is
    // 4 + 16 + 95 + 1 = 116 high.
    QCOMPARE(list->widget()->height(), 4 + bar + items * 19 + 1);
    // The first item after a full column begins the second one. Its left edge is (169 - 4) / 2 =
    // 82.
    QCOMPARE(itemRect(list, items), QRect(82, 0, 82, 19));
    QCOMPARE(list->ItemIndex(), 6);
}

namespace {

// Fills itself with one colour.
class TSwatch : public TGraphicControl {
public:
    // Keeps the colour for later painting. The swatch is placed and sized by the test, as a swatch
    // has no size of its own to offer.
    TSwatch(TComponent* owner, QColor colour)
        : TGraphicControl(owner)
        , m_colour(colour)
    {
    }

protected:
    // Paints in the control's own coordinates, from 0, 0 to its width and height, so the same code
    // works wherever the swatch is placed.
    void Paint(QPainter& painter) override { painter.fillRect(QRect(0, 0, Width(), Height()), m_colour); }

private:
    QColor m_colour;
};

} // namespace

void tst_Controls::comboItemsArriveWithTheirTextAndSelectNothing()
{
    TForm form(nullptr);
    auto* box = place<TComboBox>(&form, &form);
    box->SetText(u"free text"_s);
    QAbstractItemModel* model = static_cast<QComboBox*>(box->widget())->model();
    QStringList arrived;
    // Notes an item's text at the moment the model announces the row. A listener such as a
    // completer or assistive technology would see the same, so the text must be there already.
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [&](const QModelIndex&, int first, int) { arrived.append(model->index(first, 0).data().toString()); });

    box->Items()->Add(u"one"_s);
    // Inserted at the top, this item moves "one" to row 1. The order of arrival and the final
    // order therefore differ, and SetItemIndex(1) below gives "one".
    box->Items()->Insert(0, u"zero"_s);
    box->Items()->Add(u"two"_s);

    QCOMPARE(arrived, QStringList({u"one"_s, u"zero"_s, u"two"_s}));
    QCOMPARE(box->Items()->ToStringList(), QStringList({u"zero"_s, u"one"_s, u"two"_s}));
    QCOMPARE(box->ItemIndex(), -1);
    QCOMPARE(box->Text(), u"free text"_s);
    box->SetItemIndex(1);
    QCOMPARE(box->Text(), u"one"_s);
    // An index past the end leaves nothing selected and empties the text as well, although free
    // text is allowed without a selection.
    box->SetItemIndex(7);
    QCOMPARE(box->ItemIndex(), -1);
    QCOMPARE(box->Text(), QString());
}

void tst_Controls::comboSettingsReadInAnyOrder_data()
{
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("itemIndex");

    const QStringList itemsFirst = {u"Items"_s, u"ItemIndex"_s, u"Text"_s};
    const QStringList itemsLast = {u"Text"_s, u"ItemIndex"_s, u"Items"_s};
    // Without a stored item index nothing is selected, even though the items arrive: the text
    // stays "free" and the index -1.
    QTest::newRow("text only, items first") << QStringList{u"Items"_s, u"Text"_s} << u"free"_s << -1;
    QTest::newRow("text only, items last") << QStringList{u"Text"_s, u"Items"_s} << u"free"_s << -1;
    // An index alone brings its item's text along: of a, b and c, number 1 is "b".
    QTest::newRow("item index, items first") << QStringList{u"Items"_s, u"ItemIndex"_s} << u"b"_s << 1;
    QTest::newRow("item index, items last") << QStringList{u"ItemIndex"_s, u"Items"_s} << u"b"_s << 1;
    // A stored text wins over the item's text, yet the index stays 1. That can only hold if both
    // are settled together at the end of loading.
    QTest::newRow("all three, items first") << itemsFirst << u"free"_s << 1;
    QTest::newRow("all three, items last") << itemsLast << u"free"_s << 1;
}

// Whatever order a description's settings arrive in, the items, the
// selected item and the text come out as stored.
void tst_Controls::comboSettingsReadInAnyOrder()
{
    QFETCH(QStringList, order);
    QFETCH(QString, text);
    QFETCH(int, itemIndex);

    TForm form(nullptr);
    auto* box = place<TComboBox>(&form, &form);
    // From here to Loaded() the settings are collected. Set directly, index 1 on an empty list
    // would be past the end and be lost.
    box->BeginLoading();
    for (const QString& setting : order) {
        if (setting == u"Items")
            box->Items()->Assign({u"a"_s, u"b"_s, u"c"_s});
        else if (setting == u"ItemIndex")
            box->SetItemIndex(1);
        else
            box->SetText(u"free"_s);
    }
    box->Loaded();

    QCOMPARE(box->Items()->ToStringList(), QStringList({u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(box->ItemIndex(), itemIndex);
    QCOMPARE(box->Text(), text);
}

void tst_Controls::graphicControlsPaintBelowWindowedSiblingsInPlacingOrder()
{
    // A memo placed first and two swatches after it, overlapping: the memo
    // stays on top, and the later swatch covers the earlier one.
    TForm form(nullptr);
    form.SetClientWidth(100);
    form.SetClientHeight(100);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetBounds(60, 0, 40, 100);
    auto* red = new TSwatch(&form, Qt::red);
    red->SetParent(&form);
    red->SetBounds(0, 0, 80, 50);
    auto* blue = new TSwatch(&form, Qt::blue);
    blue->SetParent(&form);
    blue->SetBounds(0, 20, 80, 50);
    form.Show();
    // Draws the form with its children into an image, so the layers are judged by their pixels and
    // not by the order in some list.
    const QImage image = form.widget()->grab().toImage();
    // The first point lies in red only and the second where blue covers red. The third, at x = 65,
    // lies in both swatches and in the memo, whose window colour must win.
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(image.pixelColor(10, 30), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(65, 30), QColor(ColorToQColor(clWindow)));
    // A graphic control takes no part in keyboard input, so its widget must not accept the focus.
    QVERIFY(!blue->widget()->focusPolicy());
}

void tst_Controls::scrollBarRangeIsCheckedOnceLoaded_data()
{
    QTest::addColumn<QString>("settings");
    // Listed as Min, Max, Position and PageSize. The list is empty where an error is expected.
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QString>("error");
    // Applied one at a time, a Min of 150 would lie above the Max still in force. The range may be
    // judged only when all three values have arrived.
    QTest::newRow("Min above the default Max")
        << u"\"Min\": 150, \"Max\": 300, \"Position\": 200"_s << QList<int>{150, 300, 200, 0} << QString();
    // The page takes up the end of the range, so the highest position is 500 - 200 + 1 = 301 and
    // the stored 400 is held to it.
    QTest::newRow("PageSize above the default Max")
        << u"\"Max\": 500, \"PageSize\": 200, \"Position\": 400"_s << QList<int>{0, 500, 301, 200} << QString();
    QTest::newRow("Position beyond Max") << u"\"Max\": 50, \"Position\": 80"_s << QList<int>{0, 50, 50, 0} << QString();
    QTest::newRow("Max below Min") << u"\"Min\": 10, \"Max\": 5"_s << QList<int>()
                                   << u"Scrollbar property out of range"_s;
    QTest::newRow("Max below PageSize") << u"\"Max\": 5, \"PageSize\": 10"_s << QList<int>()
                                        << u"Scrollbar property out of range"_s;
}

// A bar's stored settings mean the same whatever order they are applied
// in, and setting them up is not a change.
void tst_Controls::scrollBarRangeIsCheckedOnceLoaded()
{
    QFETCH(QString, settings);
    QFETCH(QList<int>, expected);
    QFETCH(QString, error);
    const QString description = uR"({"class": "TScrollBarForm", "name": "Form", "children": [
        {"class": "TScrollBar", "name": "Bar", "properties": {%1, "OnChange": "BarChange"}}]})"_s.arg(settings);
    TScrollBarForm form(nullptr);
    QString raised;
    try {
        ReadForm(&form, description.toUtf8());
    } catch (const Exception& e) {
        raised = e.Message();
    }
    // An empty expected error is contained in any message, so this line alone would let an
    // unexpected exception through. The later check for an empty message closes that gap.
    QVERIFY2(raised.contains(error), qPrintable(raised));
    if (!error.isEmpty())
        return;
    QVERIFY(raised.isEmpty());
    const QList<int> actual = {form.Bar->Min(), form.Bar->Max(), form.Bar->Position(), form.Bar->PageSize()};
    QCOMPARE(actual, expected);
    // The description sets the position and the handler, yet reading it must not count as a change
    // by the user or the program.
    QCOMPARE(form.changes, 0);
    // One above Min differs from the position in each row (151 against 200, 1 against 301, 1
    // against 50), so exactly one change is due.
    form.Bar->SetPosition(form.Bar->Min() + 1);
    QCOMPARE(form.changes, 1);
}

void tst_Controls::labelSizesItselfToItsText()
{
    TForm form(nullptr);
    {
        // Made in code, a label is sized at once, to an empty caption.
        const TLabel bare(&form);
        // An empty caption still gives the height of one line. The label ends with this block,
        // before its owner, and so has to leave the form by itself.
        QCOMPARE(bare.Height(), QFontMetrics(bare.widget()->font()).height());
    }
    auto* label = place<TLabel>(&form, &form);
    label->SetBounds(10, 10, 300, 40);
    label->SetCaption(u"&Пароль:"_s);
    const QFontMetrics metrics(label->widget()->font());
    // Fractional advances round up, so that the last glyph is never cut.
    const int advance = metrics.horizontalAdvance(u"Пароль:"_s);
    // The "&" marks a shortcut letter and is not drawn, so the width is measured without it. One
    // pixel more is allowed for the rounding.
    QVERIFY(label->Width() >= advance && label->Width() <= advance + 1);
    QCOMPARE(label->Height(), metrics.height());
    QCOMPARE(label->widget()->geometry(), QRect(10, 10, label->Width(), label->Height()));

    // The label follows the form's font, so its height must change without any call on the label
    // itself.
    form.Font()->SetHeight(-16);
    QCOMPARE(label->Height(), QFontMetrics(label->widget()->font()).height());

    // Word-wrapped, it keeps its width and takes the lines' height.
    label->SetWordWrap(true);
    // Too narrow for the five words, so they have to spread over at least three lines. The width
    // is the caller's and the height the label's.
    label->SetWidth(60);
    label->SetCaption(u"один два три четыре пять"_s);
    QCOMPARE(label->Width(), 60);
    QVERIFY(label->Height() >= 3 * QFontMetrics(label->widget()->font()).height());

    // Right-justified, it grows to the left.
    label->SetWordWrap(false);
    label->SetAlignment(taRightJustify);
    label->SetCaption(u"a"_s);
    // The right edge is what has to stay. As the caption grows, the left edge moves and the width
    // makes up the difference.
    const int right = label->Left() + label->Width();
    label->SetCaption(u"a much longer caption"_s);
    QCOMPARE(label->Left() + label->Width(), right);

    label->SetAutoSize(false);
    // A size far from that of "x": if the caption still decided the size, the widget would shrink.
    label->SetBounds(0, 0, 329, 49);
    label->SetCaption(u"x"_s);
    QCOMPARE(label->widget()->size(), QSize(329, 49));
}

void tst_Controls::labelPaintsTransparentAndGreyed()
{
    TForm form(nullptr);
    form.SetClientWidth(100);
    form.SetClientHeight(100);
    // A red ground behind the label. Any red found within the label's bounds shows that the label
    // did not cover it.
    auto* swatch = new TSwatch(&form, Qt::red);
    swatch->SetParent(&form);
    swatch->SetBounds(0, 0, 100, 100);
    auto* label = place<TLabel>(&form, &form);
    label->Font()->SetHeight(-40);
    label->SetCaption(u"W"_s);
    form.Show();

    const auto colours = [&] {
        // Grabs the form and not the label, so the image includes what shows through from behind.
        const QImage image = form.widget()->grab(label->widget()->geometry()).toImage();
        // A set of colours is enough here: the test asks which ones occur, not where, and so does
        // not depend on the shapes of letters.
        QSet<QRgb> found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                found.insert(image.pixel(x, y));
        return found;
    };
    const QRgb face = ColorToQColor(clBtnFace).rgb();
    // The large font gives strokes thick enough to hold pixels of the pure text colour, not just
    // the blended ones at their edges.
    const QRgb text = ColorToQColor(clWindowText).rgb();
    const QRgb shadow = ColorToQColor(clBtnShadow).rgb();
    const QRgb red = QColor(Qt::red).rgb();

    QSet<QRgb> seen = colours();
    QVERIFY(seen.contains(face) && seen.contains(text));
    QVERIFY(!seen.contains(red));

    // A disabled label draws its text in the shadow colour, and the normal text colour must be
    // gone entirely.
    label->SetEnabled(false);
    seen = colours();
    QVERIFY(seen.contains(shadow));
    QVERIFY(!seen.contains(text));

    label->SetTransparent(true);
    seen = colours();
    // Transparent, the label leaves its ground undrawn: red appears, the face colour disappears,
    // and the greyed text stays.
    QVERIFY(seen.contains(red) && seen.contains(shadow));
    QVERIFY(!seen.contains(face));
}

void tst_Controls::labelNamesItsFocusControl()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetName(u"Memo1"_s);
    auto* label = place<TLabel>(&form, &form);
    // A single "&" marks a shortcut and is left out of the name, while "&&" stands for one real
    // "&". The name is therefore "Текст & прочее:".
    label->SetCaption(u"&Текст && прочее:"_s);
    label->SetFocusControl(memo);
    form.Show();

    QAccessibleInterface* labelInterface = QAccessible::queryAccessibleInterface(label->widget());
    QVERIFY(labelInterface);
    QCOMPARE(labelInterface->role(), QAccessible::StaticText);
    QCOMPARE(labelInterface->text(QAccessible::Name), u"Текст & прочее:"_s);
    // The memo's interface is kept and asked again after each change, so the name has to be
    // current without a new query for the interface.
    QAccessibleInterface* memoInterface = QAccessible::queryAccessibleInterface(memo->widget());
    QCOMPARE(memoInterface->text(QAccessible::Name), u"Текст & прочее:"_s);

    label->SetCaption(u"Другое:"_s);
    QCOMPARE(memoInterface->text(QAccessible::Name), u"Другое:"_s);
    label->SetFocusControl(nullptr);
    QCOMPARE(memoInterface->text(QAccessible::Name), u"Текстовое поле"_s);
    label->SetFocusControl(memo);
    // Deleted while still linked: the memo must let go of the label's text, just as it does when
    // the link is taken away by hand.
    delete label;
    QCOMPARE(memoInterface->text(QAccessible::Name), u"Текстовое поле"_s);
}

// What else lies by the label under a list.
enum class Beside { Nothing, ListBelowLabel, LabelBetween, ImageBetween, FocusControlElsewhere };
// Lets the enumeration be a column of the test table.
Q_DECLARE_METATYPE(Beside)

void tst_Controls::labelUnderAControlNamesIt_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("heights");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<Beside>("beside");
    QTest::addColumn<bool>("names");

    // The list is 169 x 97 at 8, 16; the label's top lies that many of its
    // own heights and pixels below the list's bottom edge.
    const QString caption = u"&Columns = 2"_s;
    // The list's lower edge is at 16 + 97 = 113, so this label's top is at 120.
    QTest::newRow("just under") << 8 << 0 << 7 << caption << true << Beside::Nothing << true;
    QTest::newRow("touching") << 8 << 0 << 0 << caption << true << Beside::Nothing << true;
    // The list covers x from 8 up to but not including 177. A label at 170 still lies partly under
    // it, while one at 177 no longer does.
    QTest::newRow("under the right-hand end") << 170 << 0 << 7 << caption << true << Beside::Nothing << true;
    // Two of the label's own heights is the greatest distance that still counts. The next row adds
    // one pixel and is out.
    QTest::newRow("two of its heights down") << 8 << 2 << 0 << caption << true << Beside::Nothing << true;
    QTest::newRow("further down") << 8 << 2 << 1 << caption << true << Beside::Nothing << false;
    QTest::newRow("beside the list's column") << 177 << 0 << 7 << caption << true << Beside::Nothing << false;
    // The label's top is at 105, above the list's lower edge, so it overlaps the list and does not
    // lie under it.
    QTest::newRow("across the list's edge") << 8 << 0 << -8 << caption << true << Beside::Nothing << false;
    QTest::newRow("above the list") << 8 << 0 << -113 << caption << true << Beside::Nothing << false;
    QTest::newRow("hidden") << 8 << 0 << 7 << caption << false << Beside::Nothing << false;
    QTest::newRow("no caption") << 8 << 0 << 7 << QString() << true << Beside::Nothing << false;
    QTest::newRow("nearer the list below it") << 8 << 0 << 7 << caption << true << Beside::ListBelowLabel << false;
    // The label is within reach at 130, but another one at 114 lies between it and the list and
    // stops it from naming the list.
    QTest::newRow("another label between") << 8 << 0 << 17 << caption << true << Beside::LabelBetween << false;
    QTest::newRow("a picture between") << 8 << 0 << 17 << caption << true << Beside::ImageBetween << false;
    QTest::newRow("naming its FocusControl")
        << 8 << 0 << 7 << caption << true << Beside::FocusControlElsewhere << false;
}

// A label with no FocusControl names the control it lies directly under,
// and only that one.
void tst_Controls::labelUnderAControlNamesIt()
{
    QFETCH(int, left);
    QFETCH(int, heights);
    QFETCH(int, pixels);
    QFETCH(QString, caption);
    QFETCH(bool, visible);
    QFETCH(Beside, beside);
    QFETCH(bool, names);

    TForm form(nullptr);
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    auto* list = place<TListBox>(&form, &form);
    list->SetBounds(8, 16, 169, 97);
    auto* label = place<TLabel>(&form, &form);
    label->SetCaption(caption);
    label->SetLeft(left);
    // The caption is set before this line, because the label's height depends on it being sized.
    // The distance is counted in that height and not in fixed pixels.
    label->SetTop(113 + heights * label->Height() + pixels);
    label->SetVisible(visible);
    TListBox* below = nullptr;
    switch (beside) {
    case Beside::Nothing: break;
    case Beside::ListBelowLabel:
        below = place<TListBox>(&form, &form);
        // Two pixels below the label, against seven between the label and the upper list. The
        // label then reads as a heading of the lower list and must not name the upper one.
        below->SetBounds(8, label->Top() + label->Height() + 2, 169, 97);
        break;
    case Beside::LabelBetween: place<TLabel>(&form, &form)->SetBounds(8, 114, 60, 13); break;
    case Beside::ImageBetween: place<TImage>(&form, &form)->SetBounds(8, 114, 20, 14); break;
    // An explicit link to another control takes the label out of the search by position, although
    // it still lies right under the list.
    case Beside::FocusControlElsewhere: label->SetFocusControl(place<TEdit>(&form, &form)); break;
    }
    form.Show();

    QCOMPARE(accessibleName(list->widget()), names ? u"Columns = 2"_s : u"Список вариантов"_s);
    // Being nearer to this list does not make the label name it either: a label is matched to what
    // lies above it.
    if (below)
        QCOMPARE(accessibleName(below->widget()), u"Список вариантов"_s);
}

void tst_Controls::labelUnderAControlFollowsChanges()
{
    TForm form(nullptr);
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    auto* list = place<TListBox>(&form, &form);
    list->SetBounds(8, 16, 169, 97);
    auto* edit = place<TEdit>(&form, &form);
    edit->SetBounds(216, 16, 121, 21);
    auto* label = place<TLabel>(&form, &form);
    // Seven pixels under the list, whose lower edge is at 113, and to the left of the edit's
    // column, which begins at 216.
    label->SetBounds(8, 120, 60, 13);
    label->SetCaption(u"Columns = 0"_s);
    QCOMPARE(accessibleName(list->widget()), u"Columns = 0"_s);

    label->SetCaption(u"Columns = 3"_s);
    QCOMPARE(accessibleName(list->widget()), u"Columns = 3"_s);
    // Moved under another control, it names that one instead.
    label->SetLeft(216);
    // The edit's lower edge is at 37, so the label is now three pixels under it. Both names must
    // change: the list loses the text and the edit gains it.
    label->SetTop(40);
    QCOMPARE(accessibleName(list->widget()), u"Список вариантов"_s);
    QCOMPARE(accessibleName(edit->widget()), u"Columns = 3"_s);
    // The control moves away from it.
    edit->SetTop(200);
    // The label itself did not move here. Moving the control has to bring about the same new
    // search as moving the label.
    QCOMPARE(accessibleName(edit->widget()), u"Поле ввода"_s);
    label->SetTop(120);
    label->SetLeft(8);

    // Of two labels under one control, the nearer names it; a note under
    // the label leaves it naming the control.
    auto* lower = place<TLabel>(&form, &form);
    lower->SetCaption(u"Ниже"_s);
    // This label is 13 pixels under the list, the first one 7 and the note 22. The nearest of them
    // names the list.
    lower->SetBounds(120, 126, lower->Width(), lower->Height());
    auto* note = place<TLabel>(&form, &form);
    note->SetCaption(u"Примечание"_s);
    note->SetBounds(8, 135, note->Width(), note->Height());
    QCOMPARE(accessibleName(list->widget()), u"Columns = 3"_s);
    // At 160 the first label is 47 pixels away and too far to count, so the next nearest takes
    // over.
    label->SetTop(160);
    QCOMPARE(accessibleName(list->widget()), u"Ниже"_s);
    // Deleting the label in use must pass the name on to the next one still within reach, the
    // note, and not leave the old text behind.
    delete lower;
    QCOMPARE(accessibleName(list->widget()), u"Примечание"_s);
    delete note;
    QCOMPARE(accessibleName(list->widget()), u"Список вариантов"_s);
    label->SetTop(120);

    // A label whose FocusControl the control is comes first.
    auto* named = place<TLabel>(&form, &form);
    // Placed far from the list, so its text can reach the list only through FocusControl, which
    // goes before any label found by position.
    named->SetBounds(300, 250, 60, 13);
    named->SetCaption(u"Числа:"_s);
    named->SetFocusControl(list);
    QCOMPARE(accessibleName(list->widget()), u"Числа:"_s);
    // When the link ends, the label under the list gets its role back without having been touched.
    named->SetFocusControl(nullptr);
    QCOMPARE(accessibleName(list->widget()), u"Columns = 3"_s);

    // A label that takes a FocusControl stops naming what it lies under.
    label->SetFocusControl(edit);
    QCOMPARE(accessibleName(list->widget()), u"Список вариантов"_s);
    QCOMPARE(accessibleName(edit->widget()), u"Columns = 3"_s);
    // Without a FocusControl the label is free again and names by position, though neither it nor
    // the list has moved.
    label->SetFocusControl(nullptr);
    QCOMPARE(accessibleName(list->widget()), u"Columns = 3"_s);
    delete label;
    QCOMPARE(accessibleName(list->widget()), u"Список вариантов"_s);
}

void tst_Controls::listTellsWhatItsWindowShows_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("integralHeight");
    QTest::addColumn<QString>("description");

    // 19-pixel items in a 169-pixel-wide list with a 2-pixel border.
    QTest::newRow("4 rows and a part") << 0 << 97 << false << u"Видно строк: 4 и часть следующей"_s;
    // 225 less 4 leaves 221 pixels: 11 rows take 209, and the remaining 12 show part of the next.
    QTest::newRow("11 rows and a part") << 0 << 225 << false << u"Видно строк: 11 и часть следующей"_s;
    // 213 less 4 is 209, exactly 11 rows, so no partial row may be mentioned.
    QTest::newRow("11 whole rows") << 0 << 213 << false << u"Видно строк: 11"_s;
    QTest::newRow("cut to whole rows") << 0 << 225 << true << u"Видно строк: 11"_s;
    // Six pixels remain inside the borders: not one whole row, but part of the first is visible
    // and has to be told.
    QTest::newRow("too low for a row") << 0 << 10 << false << u"Видно строк: 0 и часть следующей"_s;
    // Two columns of 82 take 164 of the 165 pixels. The one left over already belongs to the next
    // column and counts as a part.
    QTest::newRow("two columns of 82 and a part") << 2 << 97 << false << u"Видно колонок: 2 и часть следующей"_s;
    QTest::newRow("one column") << 1 << 97 << false << u"Видно колонок: 1"_s;
    // Three columns of 55 fill the 165 pixels exactly, so nothing is added.
    QTest::newRow("three columns of 55") << 3 << 97 << false << u"Видно колонок: 3"_s;
}

// Lists that differ only in size or layout are told apart by what their
// windows show, and a change of size tells again.
void tst_Controls::listTellsWhatItsWindowShows()
{
    QFETCH(int, columns);
    QFETCH(int, height);
    QFETCH(bool, integralHeight);
    QFETCH(QString, description);

    TForm form(nullptr);
    TListBox* list = placeNumberList(form, columns, 169, height);
    list->SetIntegralHeight(integralHeight);
    // The form is never shown in this test. The description must come from the list's layout and
    // not depend on the window being on screen.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list->widget());
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Description), description);
    QCOMPARE(face->text(QAccessible::Name), u"Список вариантов"_s);

    // Leaves 150 by 57 pixels inside: exactly three rows of 19, or one, two or three columns of
    // 150, 75 or 50. No part is left over in any row of the table.
    list->SetBounds(8, 8, 4 + 150, 4 + 3 * 19);
    QCOMPARE(
        face->text(QAccessible::Description), columns == 0 ? u"Видно строк: 3"_s : u"Видно колонок: %1"_s.arg(columns));
}

void tst_Controls::controlIsNamedByItsLabelOrItsKind_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("unlabelled");
    QTest::addColumn<QString>("labelled");

    QTest::newRow("edit") << u"TEdit"_s << u"Поле ввода"_s << u"Имя:"_s;
    QTest::newRow("memo") << u"TMemo"_s << u"Текстовое поле"_s << u"Имя:"_s;
    QTest::newRow("list box") << u"TListBox"_s << u"Список вариантов"_s << u"Имя:"_s;
    // Qt hands the focus of an editable combo box to its field, and names
    // the combo box itself by its text.
    QTest::newRow("combo box") << u"TComboBox"_s << u"Поле со списком"_s << u"Имя:"_s;
    QTest::newRow("scroll bar") << u"TScrollBar"_s << u"Горизонтальная полоса прокрутки"_s << u"Имя:"_s;
    QTest::newRow("panel") << u"TPanel"_s << u"Панель"_s << u"Имя:"_s;
    // A button shows its own caption, which a label beside it does not
    // replace.
    QTest::newRow("button") << u"TButton"_s << u"Готово"_s << u"Готово"_s;
}

void tst_Controls::controlIsNamedByItsLabelOrItsKind()
{
    QFETCH(QString, className);
    QFETCH(QString, unlabelled);
    QFETCH(QString, labelled);

    TForm form(nullptr);
    const QMetaObject* meta = FindComponentClass(className);
    // Catches a class name that is not registered before the null pointer would be used.
    QVERIFY(meta);
    auto* control = qobject_cast<TWinControl*>(meta->newInstance(Q_ARG(TComponent*, &form)));
    QVERIFY(control);
    // A component name that appears in no expected text: if it leaked into the spoken name, the
    // comparison would fail.
    control->SetName(u"Control1"_s);
    control->SetParent(&form);
    if (auto* button = qobject_cast<TButton*>(control))
        button->SetCaption(u"&Готово"_s);
    form.Show();
    QWidget* announced = qobject_cast<TComboBox*>(control) ? control->inputWidget() : control->widget();

    QCOMPARE(accessibleName(announced), unlabelled);
    auto* label = place<TLabel>(&form, &form);
    label->SetCaption(u"&Имя:"_s);
    label->SetFocusControl(control);
    QCOMPARE(accessibleName(announced), labelled);
    // Deleting the label must restore the first name, which shows that no control keeps the text
    // of a label that is gone.
    delete label;
    QCOMPARE(accessibleName(announced), unlabelled);
}

namespace {

// Records the text an edit holds each time its OnChange runs.
class ChangeLog : public QObject {
public:
    // Records `control`'s Text each time its OnChange runs.
    explicit ChangeLog(TControl* control)
        : m_control(control)
    {
        // Set by property name, so the same class serves an edit and a combo box, which declare
        // OnChange each for themselves.
        control->setProperty("OnChange", QVariant::fromValue(TNotifyEvent(this, &ChangeLog::Change)));
    }
    // Reads the text inside the handler, so the log shows what a program would find there and not
    // what the text became later.
    void Change(TObject* /*Sender*/) { texts.append(m_control->property("Text").toString()); }

    QStringList texts;

private:
    TControl* m_control;
};

} // namespace

void tst_Controls::textChangeFollowsEveryCause_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QStringList>("seen");

    for (const QString& className : {u"TEdit"_s, u"TComboBox"_s}) {
        // Only the edit can be masked. The combo box runs through the same causes without a mask.
        const bool masked = className == u"TEdit";
        const QByteArray kind = className.toLatin1() + ": ";
        QTest::newRow(kind + "typing") << className << masked << u"typing"_s << QStringList{u"abcq"_s};
        QTest::newRow(kind + "Backspace") << className << masked << u"Backspace"_s << QStringList{u"ab"_s};
        QTest::newRow(kind + "Delete") << className << masked << u"Delete"_s << QStringList{u"bc"_s};
        QTest::newRow(kind + "paste") << className << masked << u"paste"_s << QStringList{u"abcпп"_s};
        // Unmasked for both kinds, with the whole text selected first. It counts as one change, to
        // an empty text.
        QTest::newRow(kind + "cut") << className << false << u"cut"_s << QStringList{QString()};
        // Two changes are recorded: the typed letter and its removal.
        QTest::newRow(kind + "undo") << className << false << u"undo"_s << QStringList{u"abcq"_s, u"abc"_s};
        QTest::newRow(kind + "code") << className << masked << u"code"_s << QStringList{u"new"_s};
        // Setting the text it already has is not a change, so the log stays empty.
        QTest::newRow(kind + "the same text in code") << className << masked << u"same"_s << QStringList{};
    }
    // A masked edit keeps no history: undo empties it.
    QTest::newRow("TEdit: undo, masked") << u"TEdit"_s << true << u"undo"_s << QStringList{u"abcq"_s, QString()};
    // Completion passes the field through the item's text on its way; the
    // handler sees only the text it ends with.
    QTest::newRow("TComboBox: completion") << u"TComboBox"_s << false << u"completion"_s << QStringList{u"abcxyz"_s};
    QTest::newRow("TComboBox: item chosen in code")
        << u"TComboBox"_s << false << u"item index"_s << QStringList{u"abcxyz"_s};
    QTest::newRow("TComboBox: item chosen by keyboard")
        << u"TComboBox"_s << false << u"arrow"_s << QStringList{u"abcxyz"_s};
}

// An edit and a combo box call OnChange after every change of their text,
// whatever made it, code included, and only when the text changes.
void tst_Controls::textChangeFollowsEveryCause()
{
    QFETCH(QString, className);
    QFETCH(bool, masked);
    QFETCH(QString, cause);
    QFETCH(QStringList, seen);
    TForm form(nullptr);
    auto* control = qobject_cast<TWinControl*>(FindComponentClass(className)->newInstance(Q_ARG(TComponent*, &form)));
    QVERIFY(control);
    control->SetParent(&form);
    if (auto* edit = qobject_cast<TEdit*>(control); edit && masked)
        edit->SetPasswordChar(u'@');
    if (auto* box = qobject_cast<TComboBox*>(control))
        box->Items()->Add(u"abcxyz"_s);
    // The starting text is set before the log is attached and therefore does not appear in it.
    control->setProperty("Text", u"abc"_s);
    ChangeLog log(control);
    form.Show();
    control->SetFocus();
    QWidget* w = control->widget();
    // Puts the caret after "abc" without a selection, so that typing adds to the text and does not
    // replace it.
    QTest::keyClick(w, Qt::Key_End);

    if (cause == u"typing" || cause == u"completion") {
        // With the item "abcxyz" in the box, "q" matches nothing and gives "abcq", while "x"
        // continues the item and is completed to the whole of it.
        QTest::keyClick(w, cause == u"typing" ? 'q' : 'x');
    } else if (cause == u"Backspace") {
        QTest::keyClick(w, Qt::Key_Backspace);
    } else if (cause == u"Delete") {
        // Delete works forwards, so the caret goes to the start first and the "a" is removed.
        QTest::keyClick(w, Qt::Key_Home);
        QTest::keyClick(w, Qt::Key_Delete);
    } else if (cause == u"paste") {
        QApplication::clipboard()->setText(u"пп"_s);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    } else if (cause == u"cut") {
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier);
    } else if (cause == u"undo") {
        QTest::keyClick(w, 'q');
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    } else if (cause == u"item index") {
        qobject_cast<TComboBox*>(control)->SetItemIndex(0);
    } else if (cause == u"arrow") {
        QTest::keyClick(w, Qt::Key_Down);
    } else {
        // Handles both rows that set the text in code: "same" repeats "abc", and the other one
        // gives "new".
        control->setProperty("Text", cause == u"same" ? u"abc"_s : u"new"_s);
    }
    QCOMPARE(log.texts, seen);
}

void tst_Controls::maskedTextCannotBeCopied()
{
    TForm form(nullptr);
    auto* edit = place<TEdit>(&form, &form);
    edit->SetPasswordChar(u'@');
    form.Show();
    edit->SetFocus();
    QTest::keyClicks(edit->widget(), u"secret"_s);
    auto* line = qobject_cast<QLineEdit*>(edit->widget());
    QCOMPARE(line->displayText(), u"@@@@@@"_s);
    QCOMPARE(edit->Text(), u"secret"_s);

    // A known text on the clipboard makes a failed copy visible: it has to be still there after
    // Ctrl+C and after Ctrl+X.
    QApplication::clipboard()->setText(u"before"_s);
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"before"_s);
    // Cut removes the masked text without copying it.
    QTest::keyClick(line, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"before"_s);
    QCOMPARE(edit->Text(), QString());
    edit->SetText(u"secret"_s);

    // A null character switches the mask off, and the text already in the field becomes readable.
    edit->SetPasswordChar(QChar());
    QCOMPARE(line->displayText(), u"secret"_s);
}

namespace {

// A masked edit of the same size as every other, on `form`.
TEdit* placeMasked(TForm& form, int top)
{
    // Size and mask are the same for all of them, so two such fields can be compared pixel by
    // pixel when they show the same number of masks.
    auto* edit = place<TEdit>(&form, &form);
    edit->SetBounds(8, top, 121, 21);
    edit->SetPasswordChar(u'@');
    return edit;
}

// Types `text` into the focused widget a character at a time, as a
// keyboard does: an emoji comes as one key with both its UTF-16 units.
void typeCharacters(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate is sent together with the unit after it. "x😀y" has four units and
        // becomes three keys; at the very end of the text a high surrogate goes alone.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(
            QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        // The loop adds one by itself, so only the second unit of a pair has to be skipped here.
        i += length - 1;
    }
}

} // namespace

void tst_Controls::maskedCharacterShowsAsOneMask_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("how");
    // A text of letters that shows the same.
    QTest::addColumn<QString>("lookalike");

    QTest::newRow("an emoji") << u"😀"_s << u"code"_s << u"a"_s;
    QTest::newRow("an emoji between letters") << u"д😀b"_s << u"code"_s << u"abc"_s;
    // Two emoji are four UTF-16 units but two characters, so they must look like "ab" and not like
    // four letters.
    QTest::newRow("two emoji") << u"😀🎉"_s << u"code"_s << u"ab"_s;
    QTest::newRow("an emoji typed") << u"x😀y"_s << u"typed"_s << u"abc"_s;
    QTest::newRow("an emoji pasted") << u"😀😀z"_s << u"pasted"_s << u"abc"_s;
    // Halves of pairs that are not pairs are characters of their own.
    QTest::newRow("lone surrogates") << u"\xD83D"
                                        "a"
                                        "\xDE00"_s
                                     << u"code"_s << u"abc"_s;
}

// Each character shows as one mask, an emoji (two UTF-16 units) too.
void tst_Controls::maskedCharacterShowsAsOneMask()
{
    QFETCH(QString, text);
    QFETCH(QString, how);
    QFETCH(QString, lookalike);
    TForm form(nullptr);
    TEdit* edit = placeMasked(form, 8);
    TEdit* letters = placeMasked(form, 40);
    // Takes the focus from the edits before they are compared. A caret in one of them would make
    // the images differ.
    auto* button = place<TButton>(&form, &form);
    button->SetTop(80);
    QVERIFY(showActive(&form));
    edit->SetFocus();
    if (how == u"typed") {
        typeCharacters(text);
    } else if (how == u"pasted") {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit->widget(), Qt::Key_V, Qt::ControlModifier);
    } else {
        edit->SetText(text);
    }
    // Checks that the text arrived whole by the chosen way, so that equal images cannot come from
    // characters lost on entry.
    QCOMPARE(edit->Text(), text);
    letters->SetText(lookalike);
    // Neither shows a caret.
    button->SetFocus();

    const QImage shown = edit->widget()->grab().toImage();
    QCOMPARE(shown, letters->widget()->grab().toImage());
    // One letter more has to change the image. Without this, two fields that drew nothing at all
    // would pass as equal.
    letters->SetText(lookalike + u'x');
    QVERIFY(shown != letters->widget()->grab().toImage());
}

void tst_Controls::maskedCaretMovesOverWholeCharacters_data()
{
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("selected");

    // The edit holds "a😀b": the emoji is units 1 and 2.
    const auto keys = [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> clicks) {
        // Turns the short lists in the rows into a sequence that can be replayed on the widget
        // later.
        QTestEventList list;
        for (const auto& [key, modifiers] : clicks)
            list.addKeyClick(key, modifiers);
        return list;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Home puts the caret at 0, the first Right at 1 and the second at 3, past both units of the
    // emoji.
    QTest::newRow("Right steps over it") << keys({{Qt::Key_Home, none}, {Qt::Key_Right, none}, {Qt::Key_Right, none}})
                                         << u"a😀b"_s << 3 << QString();
    // End is 4, the first Left 3 and the second 1, so the caret skips position 2 in this direction
    // too.
    QTest::newRow("Left steps over it") << keys({{Qt::Key_End, none}, {Qt::Key_Left, none}, {Qt::Key_Left, none}})
                                        << u"a😀b"_s << 1 << QString();
    QTest::newRow("Shift+Right selects it whole")
        << keys({{Qt::Key_Home, none}, {Qt::Key_Right, none}, {Qt::Key_Right, Qt::ShiftModifier}}) << u"a😀b"_s << 3
        << u"😀"_s;
    QTest::newRow("Shift+Left selects it whole")
        << keys({{Qt::Key_End, none}, {Qt::Key_Left, none}, {Qt::Key_Left, Qt::ShiftModifier}}) << u"a😀b"_s << 1
        << u"😀"_s;
    // Delete at 1 has to remove two units. Removing one would leave half a pair, and the text
    // would be neither "ab" nor readable.
    QTest::newRow("Delete takes it whole")
        << keys({{Qt::Key_Home, none}, {Qt::Key_Right, none}, {Qt::Key_Delete, none}}) << u"ab"_s << 1 << QString();
    QTest::newRow("Backspace takes it whole")
        << keys({{Qt::Key_End, none}, {Qt::Key_Left, none}, {Qt::Key_Backspace, none}}) << u"ab"_s << 1 << QString();
    // The caret stands at 3 when "x" is typed, so the letter goes behind the whole emoji and the
    // caret ends at 4.
    QTest::newRow("a letter typed after it leaves it whole")
        << keys({{Qt::Key_Home, none}, {Qt::Key_Right, none}, {Qt::Key_Right, none}, {Qt::Key_X, none}}) << u"a😀xb"_s
        << 4 << QString();
}

// Qt stops its caret between the two halves of an emoji in a masked
// field, where a typed character or Delete would break the emoji apart.
void tst_Controls::maskedCaretMovesOverWholeCharacters()
{
    QFETCH(QTestEventList, keys);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, selected);
    TForm form(nullptr);
    TEdit* edit = placeMasked(form, 8);
    edit->SetText(u"a😀b"_s);
    QVERIFY(showActive(&form));
    edit->SetFocus();
    auto* line = static_cast<QLineEdit*>(edit->widget());
    // Replays the row's keys on the field, which already has the focus and the starting text.
    keys.simulate(line);
    QCOMPARE(edit->Text(), text);
    QCOMPARE(line->cursorPosition(), caret);
    QCOMPARE(line->selectedText(), selected);
}

// Wherever a click lands, the caret stands between whole characters; a
// double click selects the masked text, which is one word.
void tst_Controls::maskedClickLandsBetweenCharacters()
{
    TForm form(nullptr);
    TEdit* edit = placeMasked(form, 8);
    edit->SetText(u"😀a😀"_s);
    QVERIFY(showActive(&form));
    edit->SetFocus();
    auto* line = static_cast<QLineEdit*>(edit->widget());
    QSet<int> reached;
    // Clicks on every pixel column of the field, so each gap between two masks and both ends are
    // hit at some point.
    for (int x = 0; x < line->width(); ++x) {
        QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(x, line->height() / 2));
        reached.insert(line->cursorPosition());
    }
    // The text has five units, with emoji at 0 to 1 and 3 to 4. The places between characters are
    // 0, 2, 3 and 5; a 1 or a 4 would be inside a pair.
    QCOMPARE(reached, (QSet<int>{0, 2, 3, 5}));

    QTest::mouseDClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(5, line->height() / 2));
    QCOMPARE(line->selectedText(), edit->Text());
}

// A masked field tells assistive technology its masks and their places, and
// nothing of its text: not its characters nor how many UTF-16 units they
// take. What it is asked to do it does in the real text.
void tst_Controls::maskedEditTellsAssistiveTechnologyOnlyMasks()
{
    TForm form(nullptr);
    TEdit* edit = placeMasked(form, 8);
    QVERIFY(showActive(&form));
    edit->SetFocus();
    edit->SetText(u"я😀zx"_s);
    auto* line = static_cast<QLineEdit*>(edit->widget());
    // Selects units 1 and 2, the emoji, and leaves the caret at unit 3. Told in characters, that
    // is a selection from 1 to 2 and a caret at 2.
    line->setSelection(1, 2);

    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(line);
    QVERIFY(field);
    QCOMPARE(field->role(), QAccessible::EditableText);
    QVERIFY(field->state().passwordEdit);
    QCOMPARE(field->text(QAccessible::Value), u"@@@@"_s);
    QAccessibleTextInterface* text = field->textInterface();
    QVERIFY(text);
    // The text has five UTF-16 units and four characters. A count of 5 would give away that one of
    // them is a pair.
    QCOMPARE(text->characterCount(), 4);
    QCOMPARE(text->text(0, 4), u"@@@@"_s);
    QCOMPARE(text->cursorPosition(), 2);
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(1, 2));
    QCOMPARE(text->textAtOffset(1, QAccessible::CharBoundary, &start, &end), u"@"_s);
    QCOMPARE(std::pair(start, end), std::pair(1, 2));
    // Asked for a word, the field gives all its masks as one, so spaces or word ends in the text
    // cannot be found out this way.
    QCOMPARE(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end), u"@@@@"_s);
    QCOMPARE(std::pair(start, end), std::pair(0, 4));
    // Mask 3 is the last, so nothing follows it. The next question, for the one before it, gets
    // the mask from 2 to 3.
    QCOMPARE(text->textAfterOffset(3, QAccessible::CharBoundary, &start, &end), QString());
    QCOMPARE(text->textBeforeOffset(3, QAccessible::CharBoundary, &start, &end), u"@"_s);
    QCOMPARE(std::pair(start, end), std::pair(2, 3));
    // The masks lie side by side where they show, each as wide as the others.
    QRect previous;
    for (int i = 0; i < 4; ++i) {
        const QRect r = text->characterRect(i);
        QVERIFY(!r.isEmpty());
        if (i > 0) {
            // QRect::right() is the last pixel inside, so the next mask begins one further on.
            // Equal sizes keep an emoji from standing out by its width.
            QCOMPARE(r.left(), previous.right() + 1);
            QCOMPARE(r.size(), previous.size());
        }
        // Asks back with a point just inside the mask's left edge, so that places and numbers
        // agree in both directions.
        QCOMPARE(text->offsetAtPoint(r.topLeft() + QPoint(1, r.height() / 2)), i);
        previous = r;
    }
    // Character rectangles are given in screen coordinates, so the field's own rectangle is
    // converted before the last mask is compared with it.
    QVERIFY(QRect(line->mapToGlobal(QPoint(0, 0)), line->size()).contains(previous));

    // Positions in the masks are characters of the text.
    text->setCursorPosition(2);
    // Position 2 is after "я" and the emoji: one unit and two units make 3 in the real text.
    QCOMPARE(line->cursorPosition(), 3);
    text->setSelection(0, 0, 2);
    QCOMPARE(line->selectedText(), u"я😀"_s);
    QAccessibleEditableTextInterface* editable = field->editableTextInterface();
    QVERIFY(editable);
    // Character 1 is the emoji. Both of its units have to go, which leaves "яzx".
    editable->deleteText(1, 2);
    QCOMPARE(edit->Text(), u"яzx"_s);
    editable->insertText(1, u"🎉"_s);
    QCOMPARE(edit->Text(), u"я🎉zx"_s);
    // Characters 2 and 3, "z" and "x", are replaced. Counted in units, the same numbers would have
    // cut into the emoji.
    editable->replaceText(2, 4, u"q"_s);
    QCOMPARE(edit->Text(), u"я🎉q"_s);
    QCOMPARE(text->text(0, text->characterCount()), u"@@@"_s);

    // Unmasked, the field shows its text and tells it; masked again, it does
    // not.
    edit->SetPasswordChar(QChar());
    // The interface is asked for again after each change of the mask, and the earlier pointer is
    // not used any more.
    field = QAccessible::queryAccessibleInterface(line);
    QVERIFY(!field->state().passwordEdit);
    // Unmasked, positions are plain units again: 1 for "я", 2 for the emoji and 1 for "q" make 4.
    QCOMPARE(field->textInterface()->text(0, 4), u"я🎉q"_s);
    edit->SetPasswordChar(u'*');
    field = QAccessible::queryAccessibleInterface(line);
    QVERIFY(field->state().passwordEdit);
    QCOMPARE(field->text(QAccessible::Value), u"***"_s);
    QCOMPARE(field->textInterface()->text(0, 3), u"***"_s);
}

void tst_Controls::maskedFieldKeepsTheProcessMemoryPrivate()
{
    TForm form(nullptr);
    placeMasked(form, 8);
    // On Linux a process that is not dumpable writes no core file, and other processes without
    // special rights cannot read its memory. The flag belongs to the whole process, and a masked
    // field is enough to clear it.
    QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
}

namespace {

// The characters of a secret, made one at a time so that the secret itself
// lies nowhere in memory but where the code under test puts it: Cyrillic
// letters in an order no text has.
constexpr int SecretLength = 48;
// 13 and 48 have no common factor, so each of the 48 letters comes up exactly once. i = 0 gives
// offset 5 and i = 1 gives offset 18, so neighbours in the secret are not neighbours in the
// alphabet.
char16_t secretCharacter(int i)
{
    return char16_t(0x0410 + (i * 13 + 5) % SecretLength);
}

// The reverse of secretCharacter(): the letter at offset 5 gives 0, and a character outside the 48
// gives -1. The table is built once, in a fixed array that needs no heap.
int secretIndex(char16_t c)
{
    static const auto indices = [] {
        std::array<int, SecretLength> table{};
        for (int i = 0; i < SecretLength; ++i)
            table[secretCharacter(i) - 0x0410] = i;
        return table;
    }();
    return c >= 0x0410 && c < 0x0410 + SecretLength ? indices[c - 0x0410] : -1;
}

// How many copies of at least `run` characters of the secret, as UTF-16,
// lie in the process's writable memory, in use or freed. The memory is read
// through /proc/self/mem, which reads freed and unmapped pages without
// faulting, with the system's own calls into buffers set aside for it, so
// that the count allocates nothing that could overwrite a freed copy; the
// buffer the memory is read into is left out, and the sanitizers' shadow
// maps, too large to read, hold no text.
int secretRunsInMemory(int run)
{
    // Static, so that reading the list of memory regions takes nothing from the heap.
    static char maps[1 << 20];
    // Counted in UTF-16 units, so one step covers 1 MiB. The buffer is longer by the length of the
    // secret, which lets a copy that begins near the end of a step be seen whole.
    constexpr qsizetype step = 1 << 19;
    static char16_t chunk[step + SecretLength];
    const int mapsFile = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    // -1 can equal neither of the expected counts, so a system that does not allow the reading
    // makes the test fail and not pass.
    if (mapsFile < 0 || memory < 0)
        return -1;
    size_t length = 0;
    // The system hands this file over in pieces, so it is read until nothing more comes. One byte
    // is kept free for the terminator.
    for (ssize_t n; (n = ::read(mapsFile, maps + length, sizeof maps - 1 - length)) > 0;)
        length += size_t(n);
    ::close(mapsFile);
    maps[length] = '\0';

    int found = 0;
    const auto scan = [&](unsigned long long start, unsigned long long end) {
        const auto own = reinterpret_cast<unsigned long long>(chunk);
        for (unsigned long long at = start; at < end; at += 2 * step) {
            const size_t wanted = size_t(std::min<unsigned long long>(sizeof chunk, end - at));
            // Skips a stretch that overlaps the buffer itself, which would otherwise show copies
            // left from the stretches read before.
            if (at < own + sizeof chunk && own < at + wanted)
                continue;
            const ssize_t read = ::pread(memory, chunk, wanted, off_t(at));
            // A failed read gives -1, and -1 / 2 is 0, so unreadable pages are passed over without
            // a special case.
            const qsizetype count = read / 2;
            // Starts are looked for only within the step. What begins in the extra part at the end
            // belongs to the next stretch and would otherwise be counted twice.
            for (qsizetype k = 0; k + run <= count && k < step; ++k) {
                const int index = secretIndex(chunk[k]);
                // A copy starts where the letter before is not the secret's.
                if (index < 0 || (k > 0 && index > 0 && chunk[k - 1] == secretCharacter(index - 1)))
                    continue;
                int matched = 1;
                while (index + matched < SecretLength && k + matched < count
                    && chunk[k + matched] == secretCharacter(index + matched))
                    ++matched;
                // With a run of 8, five matching letters in a row are ignored. This keeps single
                // typed characters and chance matches out of the count.
                if (matched >= run)
                    ++found;
            }
        }
    };
    for (const char* line = maps; *line;) {
        unsigned long long start = 0;
        unsigned long long end = 0;
        char permissions[5] = {};
        char path[2] = {};
        // A region without a name gives three fields, a named one four. Of the name only the first
        // character is kept, enough to tell a file's path from a name such as [heap].
        const int fields = std::sscanf(line, "%llx-%llx %4s %*s %*s %*s %1s", &start, &end, permissions, path);
        // Keeps regions that can be read and written and are not mapped from a file, and leaves
        // out those above 512 MiB.
        if (fields >= 3 && permissions[0] == 'r' && permissions[1] == 'w' && path[0] != '/'
            && end - start <= (1ull << 29))
            scan(start, end);
        const char* next = std::strchr(line, '\n');
        // Without a further line break the pointer moves to the terminator, which ends the loop.
        line = next ? next + 1 : line + std::strlen(line);
    }
    ::close(memory);
    return found;
}

} // namespace

// Typed, committed by an input method or given in code, a masked field's
// text leaves no copy of itself in memory once the field holds another: the
// layer holds the shown text so that Qt changes a copy of it, and wipes each
// text replaced, and its own copies of typed characters.
void tst_Controls::maskedFieldLeavesNoCopyOfWhatItReplaced()
{
    TForm form(nullptr);
    TEdit* edit = placeMasked(form, 8);
    QVERIFY(showActive(&form));
    edit->SetFocus();
    // The first 24 characters come one per key, each in a string of its own. Such a string is far
    // too short to count as a copy.
    for (int i = 0; i < SecretLength / 2; ++i)
        QTest::sendKeyEvent(
            QTest::Click, edit->widget(), Qt::Key_unknown, QString(QChar(secretCharacter(i))), Qt::NoModifier);
    // Filled in place: grown a character at a time it would leave copies.
    QString committed(SecretLength / 2, Qt::Uninitialized);
    for (int i = 0; i < committed.size(); ++i)
        committed[i] = QChar(secretCharacter(SecretLength / 2 + i));
    {
        QInputMethodEvent commit;
        // The event shares the string's storage. It ends with this block, before the string is
        // wiped, so that no second holder is left.
        commit.setCommitString(committed);
        QApplication::sendEvent(edit->widget(), &commit);
    }
    // The test's own copy has to go too, or it would be counted along with the field's.
    Platform::WipeText(committed);
    QCOMPARE(edit->Text().size(), SecretLength);
    // The field wipes what it replaced once Qt is through with it; other
    // posted events, a repaint among them, would allocate and might cover a
    // copy left behind.
    QCoreApplication::sendPostedEvents(edit->widget(), QEvent::MetaCall);
    // The field's own text.
    QCOMPARE(secretRunsInMemory(8), 1);

    // Replaces the secret with an unrelated text, after which not even the field has a reason to
    // hold it.
    edit->SetText(u"другой"_s);
    QCoreApplication::sendPostedEvents(edit->widget(), QEvent::MetaCall);
    // None may remain now, not even in memory already given back, since freeing a block does not
    // erase it.
    QCOMPARE(secretRunsInMemory(8), 0);
}

void tst_Controls::editHeightFollowsTheFontUnlessAutoSizeIsOff()
{
    TForm form(nullptr);
    auto* edit = place<TEdit>(&form, &form);
    // The part of the height that is not text is measured once at the first font and expected to
    // stay the same at the next.
    const int frame = edit->Height() - QFontMetrics(edit->widget()->font()).height();
    form.Font()->SetHeight(-24);
    QCOMPARE(edit->Height(), QFontMetrics(edit->widget()->font()).height() + frame);
    QVERIFY(edit->Height() > 24);

    edit->SetAutoSize(false);
    // With AutoSize off, 21 is kept even though a line of the later font no longer fits into it.
    edit->SetHeight(21);
    form.Font()->SetHeight(-30);
    QCOMPARE(edit->Height(), 21);
    QCOMPARE(edit->widget()->height(), 21);
}

// Provides main() with the application object that widgets need, and runs each private slot with
// its table. The .moc file is included below because the classes with Q_OBJECT are defined in this
// source file.
QTEST_MAIN(tst_Controls)
#include "tst_controls.moc"
