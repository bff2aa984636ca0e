#include "TestForms.h"
#include "controls/TGraphicControl.h"
#include "controls/TWidget.h"
#include "forms/FormReader.h"
#include "forms/TApplication.h"
#include "graphics/Colors.h"

#include <QtTest>

#include <QAccessible>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>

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
    auto* control = new Control(owner);
    control->SetParent(parent);
    return control;
}

// A control whose widget a subclass forgot to make a routed one.
class TUnrouted : public TWinControl {
public:
    explicit TUnrouted(TComponent* owner)
        : TWinControl(owner, new QWidget)
    {
    }
};

// A control made of a frame with an editable field inside, which its keys
// go to.
class TFieldBox : public TWinControl {
public:
    explicit TFieldBox(TComponent* owner)
        : TWinControl(owner, new TWidget<QWidget>)
        , m_field(new TWidget<QLineEdit>(widget()))
    {
        m_field->setControl(this);
        widget()->setFocusProxy(m_field);
        SetTabStop(true);
    }
    ~TFieldBox() override { m_field->setControl(nullptr); }

    QWidget* inputWidget() const override { return m_field; }
    QLineEdit* field() const { return m_field; }

private:
    TWidget<QLineEdit>* m_field;
};

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : u"(not accessible)"_s;
}

} // namespace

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
    void keyPressHandlerMayDestroyItsControl();
    void doubleClickStaysWithTheControlItLandsOn();
    void clickOnTheFormLeavesTheFocusAlone();
    void childOfAScrolledMemoKeepsItsPlace();
    void memoLinesAreDisplayedLines();
    void memoLinesFromAListEndWithoutAnExtraEntry();
    void memoLinesKeepTheTextAsWritten();
    void childrenFollowTheParentFontUntilGivenTheirOwn();
    void listItemIndexIsMinusOneWithoutSelection();
    void graphicControlsPaintBelowWindowedSiblingsInPlacingOrder();
};

void tst_Controls::destroyingOwnerParentOrChildLeavesNothingDangling_data()
{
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
    QPointer<TListBox> list = new TListBox(owner);
    list->SetParent(memo);
    QPointer<QWidget> listWidget = list->widget();
    QCOMPARE(listWidget->parentWidget(), memo->clientWidget());
    QCOMPARE(owner->ComponentCount(), 1);

    if (destroyFirst == u"owner") {
        delete owner;
        QVERIFY(!list && !listWidget);
        QCOMPARE(memo->ControlCount(), 0);
        delete form;
    } else if (destroyFirst == u"parent") {
        delete memo;
        QVERIFY(!list && !listWidget);
        QCOMPARE(owner->ComponentCount(), 0);
        QCOMPARE(form->ControlCount(), 0);
        delete form;
        delete owner;
    } else {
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
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << QString() << false << u"\b"_s << QString();
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << QString() << false << u"\r"_s << u"\n"_s;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << QString() << false << u"\x1b"_s << QString();
    QTest::newRow("Tab taken as a character") << int(Qt::Key_Tab) << none << u"\t"_s << true << u"\t"_s << u"\t"_s;
    QTest::newRow("Shift+Tab taken as a character")
        << int(Qt::Key_Backtab) << shift << QString() << true << u"\t"_s << u"\t"_s;
    QTest::newRow("Tab moving the focus") << int(Qt::Key_Tab) << none << u"\t"_s << false << QString() << QString();
    QTest::newRow("Shift+Tab moving the focus")
        << int(Qt::Key_Backtab) << shift << QString() << false << QString() << QString();
    QTest::newRow("Ctrl+Tab moving the focus where Tab is a character")
        << int(Qt::Key_Tab) << ctrl << u"\t"_s << true << QString() << QString();
    QTest::newRow("Ctrl+full stop") << int(Qt::Key_Period) << ctrl << u"."_s << false << QString() << QString();
    QTest::newRow("Alt+full stop") << int(Qt::Key_Period) << alt << u"."_s << false << QString() << QString();
    QTest::newRow("Ctrl+keypad full stop")
        << int(Qt::Key_Period) << (ctrl | int(Qt::KeypadModifier)) << u"."_s << false << QString() << QString();
    QTest::newRow("Ctrl+letter") << int(Qt::Key_Q) << ctrl << u"\x11"_s << false << u"\x11"_s << QString();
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
    QTest::newRow("several characters, changed and dropped") << u"ёaxz"_s << u"ёaxz"_s << u"ёbz"_s;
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
    QCOMPARE(QApplication::focusWidget(), box->field());

    QTest::keyClicks(box->field(), u"cax."_s);
    QTest::keyClick(box->field(), Qt::Key_Period, Qt::ControlModifier);
    QCOMPARE(form.typed, u"cax."_s);
    QCOMPARE(box->field()->text(), u"cb."_s);
}

void tst_Controls::tabKeysMoveTheFocusInTabOrder_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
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
    QCOMPARE(form.tabOrderedDescendants(), controls);
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(form.widget()));

    controls.at(from)->SetFocus();
    QTest::keyClick(controls.at(from)->widget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget(), controls.at(to)->widget());
    QCOMPARE(tabs->Text(), from == to ? u"\t"_s : QString());
}

void tst_Controls::storedTabOrderIsOneOrder_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QString>("order");

    // -1 stores no place.
    QTest::newRow("creation order") << QList<int>{0, 1, 2, 3} << u"ABCD"_s;
    QTest::newRow("later places first") << QList<int>{2, 3, 1, 0} << u"DCAB"_s;
    QTest::newRow("reversed") << QList<int>{3, 2, 1, 0} << u"DCBA"_s;
    QTest::newRow("some stored") << QList<int>{-1, -1, 1, 0} << u"DCAB"_s;
    QTest::newRow("a place twice") << QList<int>{1, 1, 0, 0} << u"CDAB"_s;
    QTest::newRow("a place past the end") << QList<int>{9, 0, 1, 2} << u"BCDA"_s;
}

void tst_Controls::storedTabOrderIsOneOrder()
{
    QFETCH(QList<int>, stored);
    QFETCH(QString, order);

    QString children;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QString place = stored.at(i) >= 0 ? u", \"TabOrder\": %1"_s.arg(stored.at(i)) : QString();
        children += u"%1{\"class\": \"TMemo\", \"name\": \"%2\", \"properties\": {\"Top\": %3%4}}"_s.arg(
            i ? u", "_s : QString(), QChar(char16_t(u'A' + i)), QString::number(i * 50), place);
    }
    TFourMemos form(nullptr);
    ReadForm(&form, uR"({"class": "TFourMemos", "name": "Form1", "children": [%1]})"_s.arg(children).toUtf8());
    QString settled;
    for (TWinControl* control : form.tabOrderedDescendants())
        settled += control->Name();
    QCOMPARE(settled, order);
    for (qsizetype i = 0; i < order.size(); ++i)
        QCOMPARE(static_cast<TWinControl*>(form.FindComponent(order.at(i)))->TabOrder(), int(i));

    // The focus starts at the first and Tab follows the same order.
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(form.widget()));
    QString visited;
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
    memo->SetName(u"Memo2"_s);
    QCOMPARE(accessibleName(memo->widget()), u"Текстовое поле"_s);

    // A label that names the control gives it its text, until it stops.
    memo->setAccessibleLabel(u"Комментарий:"_s);
    QCOMPARE(accessibleName(memo->widget()), u"Комментарий:"_s);
    memo->setAccessibleLabel(QString());
    QCOMPARE(accessibleName(memo->widget()), u"Текстовое поле"_s);
}

void tst_Controls::controlWithAnUnroutedWidgetIsRefused()
{
    TComponent owner(nullptr);
    try {
        new TUnrouted(&owner);
        QFAIL("a control with an unrouted widget was made");
    } catch (const EInvalidOperation& error) {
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
    const int cell = QFontMetrics(qfont).height();
    if (height < 0) {
        QCOMPARE(qfont.pixelSize(), -height);
        QVERIFY2(cell > -height, qPrintable(QString::number(cell)));
    } else {
        // The characters are smaller than the cell, which is as high as
        // asked, within the rounding of the face's sizes.
        QVERIFY2(qfont.pixelSize() < height, qPrintable(QString::number(qfont.pixelSize())));
        QVERIFY2(cell <= height && cell >= height - 2, qPrintable(QString::number(cell)));
    }
}

void tst_Controls::keyPressHandlerMayDestroyItsControl()
{
    TTestForm form(nullptr);
    QPointer<TMemo> memo = place<TMemo>(&form, &form);
    memo->SetOnKeyPress(TKeyPressEvent(&form, &TTestForm::DestroyingKeyPress));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, u"q"_s);
    QApplication::sendEvent(memo->widget(), &press);
    QVERIFY(!memo);
    QCOMPARE(form.ControlCount(), 0);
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
    for (TControl* control : {static_cast<TControl*>(memo), static_cast<TControl*>(list)})
        control->SetOnDblClick(TNotifyEvent(&form, &TTestForm::ControlDblClick));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));

    // On the list's items and on its frame: the list alone hears of it.
    QTest::mouseDClick(list->clientWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseDClick(list->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 50));
    QCOMPARE(form.doubleClicked, QStringList({u"List1"_s, u"List1"_s}));

    // A disabled list hears nothing, and passes nothing on.
    form.doubleClicked.clear();
    list->SetEnabled(false);
    QTest::mouseDClick(list->clientWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(form.doubleClicked, QStringList());
    QVERIFY(static_cast<QPlainTextEdit*>(memo->widget())->textCursor().selectedText().isEmpty());
}

void tst_Controls::clickOnTheFormLeavesTheFocusAlone()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetBounds(8, 8, 100, 50);
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(form.widget()));
    QCOMPARE(QApplication::focusWidget(), memo->widget());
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
    edit->moveCursor(QTextCursor::End);
    QVERIFY(edit->verticalScrollBar()->value() > 0);
    QCOMPARE(list->widget()->geometry(), QRect(10, 20, 50, 30));
    list->Hide();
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
    memo->SetBounds(0, 0, 120, 100);
    memo->SetText(u"alpha beta gamma delta epsilon\nzeta"_s);

    // One paragraph wraps at the memo's width into several lines, before
    // the memo is first shown as after.
    TStrings* lines = memo->Lines();
    const int count = lines->Count();
    QVERIFY(count > 2);
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
    QCOMPARE(lines->Count(), count);
    QCOMPARE(lines->Strings(0), u"alpha beta "_s);
    QCOMPARE(lines->Strings(lines->Count() - 1), u"zeta"_s);
    QCOMPARE(lines->ToStringList().join(QString()), u"alpha beta gamma delta epsilonzeta"_s);

    // Writing a line replaces that piece alone and leaves the caret after it.
    lines->SetStrings(1, u"G "_s);
    QVERIFY(memo->Text().startsWith(u"alpha beta G "_s));
    const QString written = lines->Strings(0) + lines->Strings(1);
    QCOMPARE(static_cast<QPlainTextEdit*>(memo->widget())->textCursor().position(), int(u"alpha beta G "_s.size()));
    QVERIFY(written.startsWith(u"alpha beta G"_s));

    // The memo's text is its paragraphs, whatever the wrapping.
    QCOMPARE(lines->Text(), memo->Text());
    QCOMPARE(memo->Text().count(u'\n'), 1);

    // Deleting the last line takes the line break before it; a wrapped last
    // piece has none, and takes nothing of the piece before it.
    lines->Delete(lines->Count() - 1);
    QVERIFY(!memo->Text().contains(u'\n'));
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

void tst_Controls::memoLinesFromAListEndWithoutAnExtraEntry()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->Lines()->Assign({u"one"_s, u"two"_s});
    QCOMPARE(memo->Lines()->Count(), 2);
    QCOMPARE(memo->Lines()->ToStringList(), QStringList({u"one"_s, u"two"_s}));
    memo->Lines()->Insert(1, u"between"_s);
    QCOMPARE(memo->Lines()->ToStringList(), QStringList({u"one"_s, u"between"_s, u"two"_s}));
    memo->Lines()->Delete(0);
    QCOMPARE(memo->Lines()->ToStringList(), QStringList({u"between"_s, u"two"_s}));
}

void tst_Controls::childrenFollowTheParentFontUntilGivenTheirOwn()
{
    TForm form(nullptr);
    form.Font()->SetName(u"Tahoma"_s);
    auto* inheriting = place<TMemo>(&form, &form);
    auto* own = place<TMemo>(&form, &form);
    auto* nested = place<TListBox>(&form, inheriting);
    own->Font()->SetHeight(-16);
    QVERIFY(!own->ParentFont());

    form.Font()->SetHeight(-13);
    QCOMPARE(inheriting->Font()->Height(), -13);
    QCOMPARE(nested->Font()->Height(), -13);
    QCOMPARE(nested->widget()->font().pixelSize(), 13);
    QVERIFY(inheriting->ParentFont());
    QCOMPARE(own->Font()->Height(), -16);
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
    list->SetItemIndex(5);
    QCOMPARE(list->ItemIndex(), -1);
    list->SetItemIndex(0);
    list->Items()->Delete(0);
    QCOMPARE(list->Items()->ToStringList(), QStringList({u"b"_s}));
}

namespace {

// Fills itself with one colour.
class TSwatch : public TGraphicControl {
public:
    TSwatch(TComponent* owner, QColor colour)
        : TGraphicControl(owner)
        , m_colour(colour)
    {
    }

protected:
    void Paint(QPainter& painter) override { painter.fillRect(QRect(0, 0, Width(), Height()), m_colour); }

private:
    QColor m_colour;
};

} // namespace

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
    const QImage image = form.widget()->grab().toImage();
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(image.pixelColor(10, 30), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(65, 30), QColor(ColorToQColor(clWindow)));
    QVERIFY(!blue->widget()->focusPolicy());
}

QTEST_MAIN(tst_Controls)
#include "tst_controls.moc"
