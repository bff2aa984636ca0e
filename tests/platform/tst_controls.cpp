#include "TestForms.h"
#include "controls/TGraphicControl.h"
#include "controls/TLabel.h"
#include "forms/FormReader.h"
#include "forms/TApplication.h"
#include "graphics/Colors.h"

#include <QtTest>

#include <QAccessible>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>

using namespace Qt::StringLiterals;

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
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    auto* list = place<TListBox>(&form, &form);
    list->Font()->SetHeight(-16);
    list->SetItemHeight(19);
    list->SetColumns(columns);
    list->SetBounds(8, 8, width, height);
    list->Items()->Assign(Numbers);
    return list;
}

bool showAndFocus(TForm& form, TWinControl* control)
{
    form.Show();
    if (!QTest::qWaitForWindowExposed(form.widget()))
        return false;
    control->SetFocus();
    return true;
}

QListWidget* view(TListBox* list)
{
    return static_cast<QListWidget*>(list->widget());
}

QRect itemRect(TListBox* list, int row)
{
    return view(list)->visualItemRect(view(list)->item(row));
}

// One key press as the window system delivers it, stamped with the time it
// was typed.
struct TimedKey {
    int atMs;
    QString text;
};

void typeTimed(QWidget* target, const QList<TimedKey>& keys)
{
    for (const TimedKey& key : keys) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, key.text);
            // A time stamp of 0 means that the event has none.
            event.setTimestamp(quint64(10000 + key.atMs));
            QApplication::sendEvent(target, &event);
        }
    }
}

} // namespace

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
    void keyPressHandlerMayDestroyItsControl();
    void doubleClickStaysWithTheControlItLandsOn();
    void clickOnTheFormLeavesTheFocusAlone();
    void childOfAScrolledMemoKeepsItsPlace();
    void memoLinesAreDisplayedLines();
    void memoLinesFromAListEndWithoutAnExtraEntry();
    void memoLinesKeepTheTextAsWritten();
    void childrenFollowTheParentFontUntilGivenTheirOwn();
    void listItemIndexIsMinusOneWithoutSelection();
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
    void labelSizesItselfToItsText();
    void labelPaintsTransparentAndGreyed();
    void labelNamesItsFocusControl();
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
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wantTabs");
    QTest::addColumn<QString>("seen");

    QTest::newRow("letter") << int(Qt::Key_Q) << u"q"_s << false << u"q"_s;
    QTest::newRow("Cyrillic letter") << int(Qt::Key_unknown) << u"ж"_s << false << u"ж"_s;
    QTest::newRow("digit") << int(Qt::Key_5) << u"5"_s << false << u"5"_s;
    QTest::newRow("space") << int(Qt::Key_Space) << u" "_s << false << u" "_s;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << QString() << false << u"\b"_s;
    QTest::newRow("Enter") << int(Qt::Key_Return) << QString() << false << u"\r"_s;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << QString() << false << u"\x1b"_s;
    QTest::newRow("Tab taken as a character") << int(Qt::Key_Tab) << QString() << true << u"\t"_s;
    QTest::newRow("Tab moving the focus") << int(Qt::Key_Tab) << QString() << false << QString();
    QTest::newRow("arrow") << int(Qt::Key_Left) << QString() << false << QString();
    QTest::newRow("Delete") << int(Qt::Key_Delete) << QString() << false << QString();
    QTest::newRow("function key") << int(Qt::Key_F2) << QString() << false << QString();
}

void tst_Controls::keyPressSeesTypedCharactersOnly()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, wantTabs);
    QFETCH(QString, seen);

    TTestForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetWantTabs(wantTabs);
    memo->SetOnKeyPress(TKeyPressEvent(&form, &TTestForm::MemoKeyPress));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));

    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(memo->widget(), &press);
    QCOMPARE(form.typed, seen);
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

void tst_Controls::listKeepsItsSelection_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");

    QTest::newRow("click below the items") << u"click below"_s << 1;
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
    list->SetItemIndex(1);
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
    list->SetFocus();

    QWidget* viewport = list->clientWidget();
    if (action == u"click below") {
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
    QCOMPARE(view(list)->selectedItems().size(), 1);
}

void tst_Controls::listTypeAheadSelectsTheFirstMatch_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<TimedKey>>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one letter") << -1 << QList<TimedKey>{{0, u"д"_s}} << u"Два"_s;
    QTest::newRow("the same letter again after the interval")
        << -1 << QList<TimedKey>{{0, u"д"_s}, {700, u"д"_s}} << u"Два"_s;
    QTest::newRow("letters within the interval, from a later item")
        << 8 << QList<TimedKey>{{0, u"д"_s}, {100, u"в"_s}} << u"Два"_s;
    QTest::newRow("letter case ignored") << -1 << QList<TimedKey>{{0, u"Д"_s}, {50, u"в"_s}, {100, u"Е"_s}}
                                         << u"Двенадцать"_s;
    QTest::newRow("a letter 500 ms after the last goes on with the search")
        << -1 << QList<TimedKey>{{0, u"д"_s}, {500, u"е"_s}} << u"Девять"_s;
    QTest::newRow("a letter 501 ms after the last starts a new search")
        << -1 << QList<TimedKey>{{0, u"т"_s}, {501, u"ч"_s}} << u"Четыре"_s;
    QTest::newRow("a space inside the search")
        << -1
        << QList<TimedKey>{{0, u"д"_s}, {40, u"в"_s}, {80, u"а"_s}, {120, u"д"_s}, {160, u"ц"_s}, {200, u"а"_s},
               {240, u"т"_s}, {280, u"ь"_s}, {320, u" "_s}, {360, u"о"_s}}
        << u"Двадцать один"_s;
    QTest::newRow("no item begins with the letters") << 4 << QList<TimedKey>{{0, u"ж"_s}} << u"Пять"_s;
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
    list->SetItemIndex(start);
    typeTimed(list->widget(), keys);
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
    QTest::newRow("two columns, the fraction dropped") << 2 << 169 << 82;
    QTest::newRow("three columns") << 3 << 169 << 55;
    QTest::newRow("more columns than pixels") << 400 << 169 << 1;
}

void tst_Controls::listColumnsLayOutTheItems()
{
    QFETCH(int, columns);
    QFETCH(int, width);
    QFETCH(int, columnWidth);

    TForm form(nullptr);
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
    for (int row = 0; row < Numbers.size(); ++row)
        QCOMPARE(itemRect(list, row), QRect((row / perColumn) * columnWidth, (row % perColumn) * 19, columnWidth, 19));
    const int usedColumns = (int(Numbers.size()) + perColumn - 1) / perColumn;
    QCOMPARE(l->horizontalScrollBar()->isVisible(), usedColumns * columnWidth > l->viewport()->width());
    QVERIFY(!l->verticalScrollBar()->isVisible());

    // The columns follow the list's width.
    list->SetWidth(width + 60);
    const int wider = std::max(1, (width + 56) / columns);
    QCOMPARE(itemRect(list, perColumn), QRect(wider, 0, wider, 19));

    // No columns: one column that scrolls vertically.
    list->SetColumns(0);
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
    for (int height : {-16, -8, -30}) {
        list->Font()->SetHeight(height);
        QCOMPARE(itemRect(list, 3), QRect(0, 3 * 19, view(list)->viewport()->width(), 19));
    }

    // Until one is stored, items are as high as a line of the font.
    auto* plain = place<TListBox>(&form, &form);
    plain->Items()->Assign(Numbers);
    plain->Font()->SetHeight(-24);
    const int line = QFontMetrics(plain->widget()->font()).height();
    QCOMPARE(plain->ItemHeight(), line);
    QCOMPARE(view(plain)->visualItemRect(view(plain)->item(1)).topLeft(), QPoint(0, line));
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, plain->SetItemHeight(0));
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, plain->SetColumns(-1));
}

void tst_Controls::listIntegralHeightShowsWholeItems_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("integral");
    QTest::addColumn<int>("shownHeight");

    QTest::newRow("eleven items and part of a twelfth") << 225 << false << 225;
    QTest::newRow("cut to eleven items") << 225 << true << 213;
    QTest::newRow("already eleven items") << 213 << true << 213;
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
    QTest::newRow("Right in one column") << 0 << 5 << QList<int>{Qt::Key_Right} << 6;
    QTest::newRow("Left in one column") << 0 << 5 << QList<int>{Qt::Key_Left} << 4;
    QTest::newRow("Page Down to the last whole item") << 0 << 0 << QList<int>{Qt::Key_PageDown} << 3;
    QTest::newRow("Page Down twice") << 0 << 0 << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << 6;
    QTest::newRow("Page Up") << 0 << 10 << QList<int>{Qt::Key_PageUp} << 7;
    QTest::newRow("End") << 0 << 0 << QList<int>{Qt::Key_End} << 21;
    QTest::newRow("End then Home") << 0 << 5 << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
    QTest::newRow("Down from no selection") << 0 << -1 << QList<int>{Qt::Key_Down} << 0;
    QTest::newRow("Down to the next column") << 2 << 3 << QList<int>{Qt::Key_Down} << 4;
    QTest::newRow("Right by a column") << 2 << 1 << QList<int>{Qt::Key_Right} << 5;
    QTest::newRow("Right three columns") << 3 << 1 << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << 13;
    QTest::newRow("Left by a column") << 2 << 9 << QList<int>{Qt::Key_Left} << 5;
    QTest::newRow("Left in the first column") << 2 << 2 << QList<int>{Qt::Key_Left} << 0;
    QTest::newRow("Right in the last column") << 2 << 19 << QList<int>{Qt::Key_Right} << 21;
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
    QVERIFY(view(list)->viewport()->rect().contains(itemRect(list, expected)));
}

void tst_Controls::listLayoutSettingsReadTogether()
{
    // Height, item height and the integral height come together only once
    // the list is loaded, whatever order they are applied in.
    TTestForm form(nullptr);
    ReadForm(&form, uR"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TMemo", "name": "Memo1"},
        {"class": "TListBox", "name": "List1", "properties": {
            "Width": 169, "Height": 120, "Columns": 2, "IntegralHeight": true, "ItemHeight": 19,
            "Font": {"Height": -16}, "ParentFont": false,
            "Items": {"Strings": ["Один", "Два", "Три", "Четыре", "Пять", "Шесть", "Семь"]},
            "ItemIndex": 6}}]})"_s.toUtf8());
    TListBox* list = form.List1;
    const int bar = list->widget()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Qt's list layout wants one pixel below the last item of a column.
    const int items = (120 - 4 - bar - 1) / 19;
    QCOMPARE(list->widget()->height(), 4 + bar + items * 19 + 1);
    QCOMPARE(itemRect(list, items), QRect(82, 0, 82, 19));
    QCOMPARE(list->ItemIndex(), 6);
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

void tst_Controls::labelSizesItselfToItsText()
{
    TForm form(nullptr);
    auto* label = place<TLabel>(&form, &form);
    label->SetBounds(10, 10, 300, 40);
    label->SetCaption(u"&Пароль:"_s);
    const QFontMetrics metrics(label->widget()->font());
    QCOMPARE(label->Width(), metrics.horizontalAdvance(u"Пароль:"_s));
    QCOMPARE(label->Height(), metrics.height());
    QCOMPARE(label->widget()->geometry(), QRect(10, 10, label->Width(), label->Height()));

    form.Font()->SetHeight(-16);
    QCOMPARE(label->Height(), QFontMetrics(label->widget()->font()).height());

    // Word-wrapped, it keeps its width and takes the lines' height.
    label->SetWordWrap(true);
    label->SetWidth(60);
    label->SetCaption(u"один два три четыре пять"_s);
    QCOMPARE(label->Width(), 60);
    QVERIFY(label->Height() >= 3 * QFontMetrics(label->widget()->font()).height());

    // Right-justified, it grows to the left.
    label->SetWordWrap(false);
    label->SetAlignment(taRightJustify);
    label->SetCaption(u"a"_s);
    const int right = label->Left() + label->Width();
    label->SetCaption(u"a much longer caption"_s);
    QCOMPARE(label->Left() + label->Width(), right);

    label->SetAutoSize(false);
    label->SetBounds(0, 0, 329, 49);
    label->SetCaption(u"x"_s);
    QCOMPARE(label->widget()->size(), QSize(329, 49));
}

void tst_Controls::labelPaintsTransparentAndGreyed()
{
    TForm form(nullptr);
    form.SetClientWidth(100);
    form.SetClientHeight(100);
    auto* swatch = new TSwatch(&form, Qt::red);
    swatch->SetParent(&form);
    swatch->SetBounds(0, 0, 100, 100);
    auto* label = place<TLabel>(&form, &form);
    label->Font()->SetHeight(-40);
    label->SetCaption(u"W"_s);
    form.Show();

    const auto colours = [&] {
        const QImage image = form.widget()->grab(label->widget()->geometry()).toImage();
        QSet<QRgb> found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                found.insert(image.pixel(x, y));
        return found;
    };
    const QRgb face = ColorToQColor(clBtnFace).rgb();
    const QRgb text = ColorToQColor(clWindowText).rgb();
    const QRgb shadow = ColorToQColor(clBtnShadow).rgb();
    const QRgb red = QColor(Qt::red).rgb();

    QSet<QRgb> seen = colours();
    QVERIFY(seen.contains(face) && seen.contains(text));
    QVERIFY(!seen.contains(red));

    label->SetEnabled(false);
    seen = colours();
    QVERIFY(seen.contains(shadow));
    QVERIFY(!seen.contains(text));

    label->SetTransparent(true);
    seen = colours();
    QVERIFY(seen.contains(red) && seen.contains(shadow));
    QVERIFY(!seen.contains(face));
}

void tst_Controls::labelNamesItsFocusControl()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetName(u"Memo1"_s);
    auto* label = place<TLabel>(&form, &form);
    label->SetCaption(u"&Текст && прочее:"_s);
    label->SetFocusControl(memo);
    form.Show();

    QAccessibleInterface* labelInterface = QAccessible::queryAccessibleInterface(label->widget());
    QVERIFY(labelInterface);
    QCOMPARE(labelInterface->role(), QAccessible::StaticText);
    QCOMPARE(labelInterface->text(QAccessible::Name), u"Текст & прочее:"_s);
    QAccessibleInterface* memoInterface = QAccessible::queryAccessibleInterface(memo->widget());
    QCOMPARE(memoInterface->text(QAccessible::Name), u"Текст & прочее:"_s);

    label->SetCaption(u"Другое:"_s);
    QCOMPARE(memoInterface->text(QAccessible::Name), u"Другое:"_s);
    label->SetFocusControl(nullptr);
    QCOMPARE(memoInterface->text(QAccessible::Name), u"Memo1"_s);
}

QTEST_MAIN(tst_Controls)
#include "tst_controls.moc"
