/*
 * Sends key, input method and mouse events to controls on a form and compares what the handlers
 * recorded, what the controls hold and where the focus went. Qt Test runs a slot once for each row
 * its _data twin fills in, and each run builds a new form, so no state passes between rows. The
 * typing tests hook MemoKeyPress, which gathers the characters it is offered in form.typed;
 * comparing that with the control's text tells a character offered from a character inserted.
 * Tests that send events straight to a widget only need the form exposed, while those that ask for
 * the focus widget need it active.
 */
#include "ControlFixture.h"

#include "controls/TComboBox.h"
#include "controls/TWidget.h"
#include "forms/FormReader.h"

#include <QtTest>

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// A control made of a frame with an editable field inside, which its keys
// go to.
class TFieldBox : public TWinControl {
public:
    // The frame goes to the base class first, because the field is then created as a child of
    // widget().
    explicit TFieldBox(TComponent* owner)
        : TWinControl(owner, new TWidget<QWidget>)
        , m_field(new TWidget<QLineEdit>(widget()))
    {
        // Ties the inner field to this control, so that what happens in the field can be traced
        // back to the box.
        m_field->setControl(this);
        // Focus given to the frame goes on to the field, which is why
        // compositeControlTypesIntoItsField finds the field as the focus widget.
        widget()->setFocusProxy(m_field);
        SetTabStop(true);
    }
    // The link is cleared before the base class is taken apart, so the field, which is the frame's
    // child, is not left pointing at a control that is going away.
    ~TFieldBox() override { m_field->setControl(nullptr); }

    QWidget* inputWidget() const override { return m_field; }
    QLineEdit* field() const { return m_field; }

private:
    // Owned by the frame as its Qt parent, so it is not deleted here.
    TWidget<QLineEdit>* m_field;
};

} // namespace

// Four memos whose tab order a description gives.
class TFourMemos : public TForm {
    Q_OBJECT
    Q_PROPERTY(TMemo* A MEMBER A)
    Q_PROPERTY(TMemo* B MEMBER B)
    Q_PROPERTY(TMemo* C MEMBER C)
    Q_PROPERTY(TMemo* D MEMBER D)
public:
    using TForm::TForm;

    // These names match the memos that storedTabOrderIsOneOrder describes, though that test looks
    // them up with FindComponent and not through these pointers.
    TMemo* A = nullptr;
    TMemo* B = nullptr;
    TMemo* C = nullptr;
    TMemo* D = nullptr;
};

// Keys, characters and clicks reach the control they are meant for, and
// the focus moves in tab order.
class tst_Routing : public QObject {
    Q_OBJECT
private slots:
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
    void handlerMayDestroyItsControl_data();
    void handlerMayDestroyItsControl();
    void doubleClickStaysWithTheControlItLandsOn();
    void clickOnTheFormLeavesTheFocusAlone();
};

// Each row gives one key event, then what the handler should be offered (seen) and what an empty
// memo should hold afterwards (inserted). The two differ where a character is offered but not
// typed as it stands: Enter is offered as "\r" and inserted as "\n", and Backspace is offered as
// "\b" and leaves the memo empty.
void tst_Routing::keyPressSeesTypedCharactersOnly_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wantTabs");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("inserted");

    // Kept as int because a row's values must have exactly the type of their column, and the
    // modifiers column is an int.
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("letter") << int(Qt::Key_Q) << none << u"q"_s << false << u"q"_s << u"q"_s;
    QTest::newRow("capital letter") << int(Qt::Key_Q) << shift << u"Q"_s << false << u"Q"_s << u"Q"_s;
    // The key code says nothing here, so the character has to come from the event's text.
    QTest::newRow("Cyrillic letter") << int(Qt::Key_unknown) << none << u"ж"_s << false << u"ж"_s << u"ж"_s;
    QTest::newRow("digit") << int(Qt::Key_5) << none << u"5"_s << false << u"5"_s << u"5"_s;
    // The keypad flag is a modifier too, but must not stop a digit from being typed as Ctrl or Alt
    // would.
    QTest::newRow("keypad digit") << int(Qt::Key_5) << int(Qt::KeypadModifier) << u"5"_s << false << u"5"_s << u"5"_s;
    QTest::newRow("space") << int(Qt::Key_Space) << none << u" "_s << false << u" "_s << u" "_s;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << QString() << false << u"\b"_s << QString();
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << QString() << false << u"\r"_s << u"\n"_s;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << QString() << false << u"\x1b"_s << QString();
    QTest::newRow("Tab taken as a character") << int(Qt::Key_Tab) << none << u"\t"_s << true << u"\t"_s << u"\t"_s;
    // The event carries no text, so the expected "\t" has to be derived from the key itself.
    QTest::newRow("Shift+Tab taken as a character")
        << int(Qt::Key_Backtab) << shift << QString() << true << u"\t"_s << u"\t"_s;
    QTest::newRow("Tab moving the focus") << int(Qt::Key_Tab) << none << u"\t"_s << false << QString() << QString();
    QTest::newRow("Shift+Tab moving the focus")
        << int(Qt::Key_Backtab) << shift << QString() << false << QString() << QString();
    // WantTabs is on, yet with Ctrl held the Tab is neither offered nor inserted.
    QTest::newRow("Ctrl+Tab moving the focus where Tab is a character")
        << int(Qt::Key_Tab) << ctrl << u"\t"_s << true << QString() << QString();
    // The event does carry the text ".", so a check for empty text alone would let this one
    // through.
    QTest::newRow("Ctrl+full stop") << int(Qt::Key_Period) << ctrl << u"."_s << false << QString() << QString();
    QTest::newRow("Alt+full stop") << int(Qt::Key_Period) << alt << u"."_s << false << QString() << QString();
    QTest::newRow("Ctrl+keypad full stop")
        << int(Qt::Key_Period) << (ctrl | int(Qt::KeypadModifier)) << u"."_s << false << QString() << QString();
    // Ctrl with a letter gives a control character, here 0x11 as Q is the 17th letter. The handler
    // is offered it, but the memo inserts nothing.
    QTest::newRow("Ctrl+letter") << int(Qt::Key_Q) << ctrl << u"\x11"_s << false << u"\x11"_s << QString();
    // Ctrl and Alt together count as typing, although either one alone with the full stop above
    // does not.
    QTest::newRow("Ctrl+Alt, as AltGr types") << int(Qt::Key_Q) << (ctrl | alt) << u"@"_s << false << u"@"_s << u"@"_s;
    QTest::newRow("arrow") << int(Qt::Key_Left) << none << QString() << false << QString() << QString();
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << QString() << false << QString() << QString();
    QTest::newRow("function key") << int(Qt::Key_F2) << none << QString() << false << QString() << QString();
}

// What the handler sees is what the memo inserts.
void tst_Routing::keyPressSeesTypedCharactersOnly()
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
    QVERIFY(showExposed(&form));

    // Built by hand so that key, modifiers and text reach the memo just as the row gives them,
    // even in pairs that a simulated click would not produce.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    // sendEvent returns once the event has been handled, so the results can be compared at once.
    QApplication::sendEvent(memo->widget(), &press);
    QCOMPARE(form.typed, seen);
    QCOMPARE(memo->Text(), inserted);
}

// The handler turns "a" into "b" and drops "x", and form.typed keeps each character as it was
// before that.
void tst_Routing::keyPressHandlerChangesOrDropsTheCharacter()
{
    TTestForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetOnKeyPress(TKeyPressEvent(&form, &TTestForm::MemoKeyPress));
    QVERIFY(showExposed(&form));

    QTest::keyClicks(memo->widget(), u"cab"_s);
    QTest::keyClicks(memo->widget(), u"xyx"_s);
    QCOMPARE(form.typed, u"cabxyx"_s);
    // From "cab" come c, b (changed from a) and b; from "xyx" only the y is left, which makes
    // "cbby".
    QCOMPARE(memo->Text(), u"cbby"_s);
}

void tst_Routing::inputMethodCharactersAreOfferedOneByOne_data()
{
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("inserted");

    QTest::newRow("accented letter from a dead key") << u"é"_s << u"é"_s << u"é"_s;
    // Each character goes through the handler by itself: ё stays, a becomes b, x is dropped and z
    // stays, so four are seen and three inserted.
    QTest::newRow("several characters, changed and dropped") << u"ёaxz"_s << u"ёaxz"_s << u"ёbz"_s;
    // When the handler drops all there is, nothing of the commit may reach the memo.
    QTest::newRow("only a character the handler drops") << u"x"_s << u"x"_s << QString();
    // With no committed text the handler must not be called at all.
    QTest::newRow("composition still open") << QString() << QString() << QString();
}

void tst_Routing::inputMethodCharactersAreOfferedOneByOne()
{
    QFETCH(QString, commit);
    QFETCH(QString, seen);
    QFETCH(QString, inserted);

    TTestForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetOnKeyPress(TKeyPressEvent(&form, &TTestForm::MemoKeyPress));
    QVERIFY(showExposed(&form));

    // The characters arrive as an input method hands them over: after a
    // composition that showed "e" pending.
    QInputMethodEvent composing(u"e"_s, {});
    QApplication::sendEvent(memo->widget(), &composing);
    // This event has no pending text of its own, so it also takes back the "e" shown before, which
    // may appear neither in form.typed nor in the memo's text.
    QInputMethodEvent committed;
    committed.setCommitString(commit);
    QApplication::sendEvent(memo->widget(), &committed);
    QCOMPARE(form.typed, seen);
    QCOMPARE(memo->Text(), inserted);
}

void tst_Routing::compositeControlTypesIntoItsField()
{
    TTestForm form(nullptr);
    auto* box = place<TFieldBox>(&form, &form);
    box->SetBounds(0, 0, 100, 24);
    box->SetOnKeyPress(TKeyPressEvent(&form, &TTestForm::MemoKeyPress));
    QVERIFY(showActive(&form));
    // No SetFocus call comes before this: showing the form active has to bring the focus to the
    // box and on through its frame to the field.
    QCOMPARE(QApplication::focusWidget(), box->field());

    QTest::keyClicks(box->field(), u"cax."_s);
    // If Ctrl with the full stop were let through, both strings compared below would end in a
    // second full stop.
    QTest::keyClick(box->field(), Qt::Key_Period, Qt::ControlModifier);
    QCOMPARE(form.typed, u"cax."_s);
    // c stays, a becomes b, x is dropped and the full stop stays.
    QCOMPARE(box->field()->text(), u"cb."_s);
}

void tst_Routing::tabKeysMoveTheFocusInTabOrder_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Both numbers are places in the controls list of the test: 0 the memo that takes tabs, 1 the
    // list, 2 the disabled memo, 3 the plain memo. No row leads to 2, as the disabled memo is
    // passed over. Equal numbers mean that the key is typed and the focus stays.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    // The form holds a memo that takes tabs, a list inside that memo, a
    // disabled memo and a plain memo, in this tab order.
    QTest::newRow("Tab out of the list") << int(Qt::Key_Tab) << int(Qt::NoModifier) << 1 << 3;
    QTest::newRow("Shift+Tab out of the list") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 1 << 0;
    QTest::newRow("Ctrl+Tab out of the list") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 1 << 3;
    QTest::newRow("Ctrl+Shift+Tab out of the list")
        << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 1 << 0;
    QTest::newRow("Tab round from the last") << int(Qt::Key_Tab) << int(Qt::NoModifier) << 3 << 0;
    QTest::newRow("Ctrl+Shift+Tab round from the first")
        << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0 << 3;
    // The list lies inside the memo, so it comes straight after it and before the memo's siblings.
    QTest::newRow("Ctrl+Tab out of the memo that takes tabs") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 0 << 1;
    QTest::newRow("Tab typed in the memo that takes tabs") << int(Qt::Key_Tab) << int(Qt::NoModifier) << 0 << 0;
    QTest::newRow("Shift+Tab typed in the memo that takes tabs")
        << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 0 << 0;
}

void tst_Routing::tabKeysMoveTheFocusInTabOrder()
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
    // The disabled memo has its place in the order even though the focus skips it. Checking the
    // order first also makes sure the row's numbers mean what they should.
    QCOMPARE(form.tabOrderedDescendants(), controls);
    QVERIFY(showActive(&form));

    controls.at(from)->SetFocus();
    QTest::keyClick(controls.at(from)->widget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget(), controls.at(to)->widget());
    // Tells a Tab that was typed from one that moved the focus, and catches one that did both.
    // Shift+Tab types the same "\t" as Tab.
    QCOMPARE(tabs->Text(), from == to ? u"\t"_s : QString());
}

void tst_Routing::storedTabOrderIsOneOrder_data()
{
    // Number i in the list is the place stored for memo i in creation order, A to D. For {2, 3, 1,
    // 0}, D has place 0, C 1, A 2 and B 3, so the order is DCAB.
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QString>("order");

    // -1 stores no place.
    QTest::newRow("creation order") << QList<int>{0, 1, 2, 3} << u"ABCD"_s;
    QTest::newRow("later places first") << QList<int>{2, 3, 1, 0} << u"DCAB"_s;
    QTest::newRow("reversed") << QList<int>{3, 2, 1, 0} << u"DCBA"_s;
    // Memos without a stored place follow those that have one, in creation order.
    QTest::newRow("some stored") << QList<int>{-1, -1, 1, 0} << u"DCAB"_s;
    // Memos that share a place keep their creation order: C and D at 0 come first, then A and B at
    // 1.
    QTest::newRow("a place twice") << QList<int>{1, 1, 0, 0} << u"CDAB"_s;
    // A place too large puts the memo last; A then reports 3, not 9.
    QTest::newRow("a place past the end") << QList<int>{9, 0, 1, 2} << u"BCDA"_s;
}

void tst_Routing::storedTabOrderIsOneOrder()
{
    QFETCH(QList<int>, stored);
    QFETCH(QString, order);

    QString children;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // For -1 the property is left out of the description, which is not the same as storing -1.
        const QString place = stored.at(i) >= 0 ? u", \"TabOrder\": %1"_s.arg(stored.at(i)) : QString();
        // For the list {2, 3, 1, 0} the first child is a memo named A with Top 0 and TabOrder 2.
        // Each later child starts with a comma.
        children += u"%1{\"class\": \"TMemo\", \"name\": \"%2\", \"properties\": {\"Top\": %3%4}}"_s.arg(
            i ? u", "_s : QString(), QChar(char16_t(u'A' + i)), QString::number(i * 50), place);
    }
    TFourMemos form(nullptr);
    ReadForm(&form, uR"({"class": "TFourMemos", "name": "Form1", "children": [%1]})"_s.arg(children).toUtf8());
    QString settled;
    for (TWinControl* control : form.tabOrderedDescendants())
        settled += control->Name();
    // Every memo's name is one letter, so the joined names can be compared with the row's string.
    QCOMPARE(settled, order);
    // The places read back must run from 0 to 3 with no gap or repeat, whatever was stored: {1, 1,
    // 0, 0} gives C 0, D 1, A 2 and B 3.
    for (qsizetype i = 0; i < order.size(); ++i)
        QCOMPARE(static_cast<TWinControl*>(form.FindComponent(order.at(i)))->TabOrder(), int(i));

    // The focus starts at the first and Tab follows the same order.
    QVERIFY(showActive(&form));
    QString visited;
    for (qsizetype i = 0; i < order.size(); ++i) {
        // The name is taken before Tab is pressed, so the control that has the focus at the start
        // counts as the first visited.
        visited += TWidgetBase::controlOf(QApplication::focusWidget())->Name();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, order);
}

namespace {

// Frees the control whose change it is told of.
struct ChangeDestroyer : QObject {
    // Runs while the control that sent the event is still in the middle of handling it, which is
    // the case under test.
    void Change(TObject* Sender) { delete Sender; }
};

} // namespace

void tst_Routing::handlerMayDestroyItsControl_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");

    // These are the names of the properties that the test sets, and they also choose which handler
    // it uses.
    const QString keyPress = u"OnKeyPress"_s;
    const QString change = u"OnChange"_s;
    for (const QString& className :
        {u"TMemo"_s, u"TEdit"_s, u"TComboBox"_s, u"TListBox"_s, u"TScrollBar"_s, u"TButton"_s}) {
        QTest::newRow(qPrintable(className + u": a key handler destroys its control"_s))
            << className << keyPress << int(Qt::Key_Q) << u"q"_s;
    }
    QTest::newRow("TEdit: a change handler destroys its control") << u"TEdit"_s << change << int(Qt::Key_Q) << u"q"_s;
    QTest::newRow("TComboBox: a change handler destroys its control, typing")
        << u"TComboBox"_s << change << int(Qt::Key_Q) << u"q"_s;
    // The test puts the item "abc" and the text "ab" into the box beforehand. The letter c is what
    // the text lacks to match the item, while the q of the row above fits no item.
    QTest::newRow("TComboBox: a change handler destroys its control, completing")
        << u"TComboBox"_s << change << int(Qt::Key_C) << u"c"_s;
    QTest::newRow("TComboBox: a change handler destroys its control, Backspace")
        << u"TComboBox"_s << change << int(Qt::Key_Backspace) << QString();
    QTest::newRow("TComboBox: a change handler destroys its control, Down")
        << u"TComboBox"_s << change << int(Qt::Key_Down) << QString();
    QTest::newRow("TScrollBar: a change handler destroys its control")
        << u"TScrollBar"_s << change << int(Qt::Key_Right) << QString();
}

// A handler may free the very control that called it, from any of its
// events; nothing of the control is touched after that.
void tst_Routing::handlerMayDestroyItsControl()
{
    QFETCH(QString, className);
    QFETCH(QString, event);
    QFETCH(int, key);
    QFETCH(QString, text);

    TTestForm form(nullptr);
    // Creates the control from its class name alone. newInstance looks for an invokable
    // constructor whose parameter type is the one named in Q_ARG, so &form is passed as a
    // TComponent*.
    auto* control = qobject_cast<TWinControl*>(FindComponentClass(className)->newInstance(Q_ARG(TComponent*, &form)));
    QVERIFY(control);
    control->SetParent(&form);
    // Done before the handler is set below, so that no change made here can free the control too
    // early.
    if (auto* box = qobject_cast<TComboBox*>(control)) {
        box->Items()->Add(u"abc"_s);
        box->SetText(u"ab"_s);
    }
    ChangeDestroyer destroyer;
    const QVariant handler = event == u"OnKeyPress"
        ? QVariant::fromValue(TKeyPressEvent(&form, &TTestForm::DestroyingKeyPress))
        : QVariant::fromValue(TNotifyEvent(&destroyer, &ChangeDestroyer::Change));
    // setProperty returns false for a property the class does not declare or a value of the wrong
    // type, so a wrong event name or handler type fails here.
    QVERIFY(control->setProperty(qPrintable(event), handler));
    QVERIFY(showActive(&form));
    control->SetFocus();
    // A QPointer turns null when its object is deleted, so both can still be asked about after the
    // key, when the plain pointer may no longer be used.
    const QPointer<TWinControl> alive = control;
    const QPointer<QWidget> widget = control->widget();

    // Sent to the focus widget, which may be a widget inside the control. A click is a press and a
    // release, so a release still follows when the press has freed the control.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(key), text, Qt::NoModifier);
    // The control must be gone as soon as the key has been handled; its widget may go later, so
    // the last check lets the event loop run while it waits.
    QVERIFY(!alive);
    // The form must have dropped the freed control from its list of children.
    QCOMPARE(form.ControlCount(), 0);
    QTRY_VERIFY(!widget);
}

void tst_Routing::doubleClickStaysWithTheControlItLandsOn()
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
    // The casts give both entries one type, which a braced list in a range-based for needs. The
    // memo has the handler too, so a double click passed up from the list would be recorded as a
    // second name.
    for (TControl* control : {static_cast<TControl*>(memo), static_cast<TControl*>(list)})
        control->SetOnDblClick(TNotifyEvent(&form, &TTestForm::ControlDblClick));
    QVERIFY(showExposed(&form));

    // On the list's items and on its frame: the list alone hears of it.
    QTest::mouseDClick(list->clientWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The left edge of the outer widget belongs to the frame and not to the items in
    // clientWidget().
    QTest::mouseDClick(list->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 50));
    QCOMPARE(form.doubleClicked, QStringList({u"List1"_s, u"List1"_s}));

    // A disabled list hears nothing, and passes nothing on.
    form.doubleClicked.clear();
    // Only the list is disabled; the memo around it could still react to a click that came
    // through.
    list->SetEnabled(false);
    QTest::mouseDClick(list->clientWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(form.doubleClicked, QStringList());
    // A double click on a word in a plain text edit selects it, so a selection would give away a
    // click that reached the memo without its handler being called.
    QVERIFY(static_cast<QPlainTextEdit*>(memo->widget())->textCursor().selectedText().isEmpty());
}

void tst_Routing::clickOnTheFormLeavesTheFocusAlone()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetBounds(8, 8, 100, 50);
    QVERIFY(showActive(&form));
    QCOMPARE(QApplication::focusWidget(), memo->widget());
    // The point 2, 2 lies outside the memo, which starts at 8, 8, so the form itself is clicked.
    QTest::mouseClick(form.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QCOMPARE(QApplication::focusWidget(), memo->widget());
}

// Creates a QApplication, which has to exist before any widget does.
QTEST_MAIN(tst_Routing)
#include "tst_routing.moc"
