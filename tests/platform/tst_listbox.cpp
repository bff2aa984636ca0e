/*
 * Drives a list box as a user would, with clicks, key presses and timed typing, and compares its
 * selection, item rectangles, size and accessible description with worked-out values. Most tests
 * start from the same list of 22 numbers with items 19 pixels high, so that positions follow from
 * plain arithmetic and not from the font. Where input is sent, the form is shown and the list
 * focused first. Item rectangles are in the coordinates of the visible area, so they change with
 * scrolling.
 */
#include "ControlFixture.h"

#include "core/Exception.h"
#include "forms/FormReader.h"

#include <QtTest>

#include <QAccessible>
#include <QListWidget>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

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
    // The item height is stored explicitly, which keeps the geometry independent of the font. Zero
    // columns means a single column that scrolls vertically.
    list->Font()->SetHeight(-16);
    list->SetItemHeight(19);
    list->SetColumns(columns);
    list->SetBounds(8, 8, width, height);
    list->Items()->Assign(Numbers);
    return list;
}

bool showAndFocus(TForm& form, TWinControl* control)
{
    // Focus can take hold only in a window that is on screen. Failure is returned so that the
    // calling test reports it and stops.
    if (!showExposed(&form))
        return false;
    control->SetFocus();
    return true;
}

QListWidget* view(TListBox* list)
{
    // The cast is unchecked and relies on the list box being built on a QListWidget.
    return static_cast<QListWidget*>(list->widget());
}

QRect itemRect(TListBox* list, int row)
{
    return view(list)->visualItemRect(view(list)->item(row));
}

// One key press as the window system delivers it, stamped with the time it
// was typed.
struct TimedKey {
    // Counted from the start of the typing, not from the previous key.
    int atMs;
    QString text;
};

// Type-ahead is judged by the events' time stamps, so a pause of 700 ms is tested without waiting
// for it. The text carries the letter, and the key code is left unknown, as Qt has none that the
// tests depend on.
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

// Lets a test table hold lists of keys. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<TimedKey>)

// A list box's selection, type-ahead, columns and item heights, and what
// it tells of what its window shows.
class tst_ListBox : public QObject {
    Q_OBJECT
private slots:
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
    void listTellsWhatItsWindowShows_data();
    void listTellsWhatItsWindowShows();
};

void tst_ListBox::listItemIndexIsMinusOneWithoutSelection()
{
    TForm form(nullptr);
    auto* list = place<TListBox>(&form, &form);
    QCOMPARE(list->ItemIndex(), -1);
    // Filling the list selects nothing by itself.
    list->Items()->Assign({u"a"_s, u"b"_s});
    QCOMPARE(list->ItemIndex(), -1);
    list->SetItemIndex(1);
    QCOMPARE(list->ItemIndex(), 1);
    // With two items, index 5 is out of range. It clears the selection and neither raises an error
    // nor picks the last item.
    list->SetItemIndex(5);
    QCOMPARE(list->ItemIndex(), -1);
    list->SetItemIndex(0);
    list->Items()->Delete(0);
    QCOMPARE(list->Items()->ToStringList(), QStringList({u"b"_s}));
}

void tst_ListBox::listKeepsItsSelection_data()
{
    // The middle item, 1, is selected at the start. A user can move the selection but not remove
    // it, so the actions that would clear it expect 1 again.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");

    QTest::newRow("click below the items") << u"click below"_s << 1;
    QTest::newRow("Ctrl+click on the selected item") << u"ctrl-click selected"_s << 1;
    QTest::newRow("Ctrl+Space") << u"ctrl-space"_s << 1;
    QTest::newRow("click on another item") << u"click other"_s << 2;
    QTest::newRow("Ctrl+click on another item") << u"ctrl-click other"_s << 2;
}

void tst_ListBox::listKeepsItsSelection()
{
    QFETCH(QString, action);
    QFETCH(int, expected);

    TForm form(nullptr);
    auto* list = place<TListBox>(&form, &form);
    list->SetBounds(0, 0, 150, 100);
    list->Items()->Assign({u"a"_s, u"b"_s, u"c"_s});
    list->SetItemIndex(1);
    QVERIFY(showExposed(&form));
    list->SetFocus();

    // Item views take mouse input through their viewport, while keys go to the list widget itself.
    QWidget* viewport = list->clientWidget();
    if (action == u"click below") {
        // Twenty pixels under the last item should be blank, and the check makes sure of it: a
        // click that hit an item would test something else.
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
    // The count is checked apart from the index: it shows that Ctrl+click has neither added a
    // second item nor left the current one unselected.
    QCOMPARE(view(list)->selectedItems().size(), 1);
}

void tst_ListBox::listTypeAheadSelectsTheFirstMatch_data()
{
    // A start of -1 means that nothing is selected before the typing begins.
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<TimedKey>>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one letter") << -1 << QList<TimedKey>{{0, u"д"_s}} << u"Два"_s;
    // The second letter starts a new search from the top and finds the same item. It does not step
    // on to the next one beginning with that letter.
    QTest::newRow("the same letter again after the interval")
        << -1 << QList<TimedKey>{{0, u"д"_s}, {700, u"д"_s}} << u"Два"_s;
    // Starts on "Девять", yet "дв" finds "Два" at index 1, so the search looks from the top of the
    // list and not onwards from the selection.
    QTest::newRow("letters within the interval, from a later item")
        << 8 << QList<TimedKey>{{0, u"д"_s}, {100, u"в"_s}} << u"Два"_s;
    // "две" passes over "Два" and stops at "Двенадцать", the first item with all three letters.
    QTest::newRow("letter case ignored") << -1 << QList<TimedKey>{{0, u"Д"_s}, {50, u"в"_s}, {100, u"Е"_s}}
                                         << u"Двенадцать"_s;
    // Exactly 500 ms still belongs to the search, so "де" leads to "Девять". One millisecond more
    // and the letter stands alone: "ч" finds "Четыре", where "тч" would match nothing and leave
    // "Три".
    QTest::newRow("a letter 500 ms after the last goes on with the search")
        << -1 << QList<TimedKey>{{0, u"д"_s}, {500, u"е"_s}} << u"Девять"_s;
    QTest::newRow("a letter 501 ms after the last starts a new search")
        << -1 << QList<TimedKey>{{0, u"т"_s}, {501, u"ч"_s}} << u"Четыре"_s;
    // The space has to join the search and not act as a key that selects. "двадцать" alone stops
    // at "Двадцать", and only the letter after the space reaches the next item.
    QTest::newRow("a space inside the search")
        << -1
        << QList<TimedKey>{{0, u"д"_s}, {40, u"в"_s}, {80, u"а"_s}, {120, u"д"_s}, {160, u"ц"_s}, {200, u"а"_s},
               {240, u"т"_s}, {280, u"ь"_s}, {320, u" "_s}, {360, u"о"_s}}
        << u"Двадцать один"_s;
    QTest::newRow("no item begins with the letters") << 4 << QList<TimedKey>{{0, u"ж"_s}} << u"Пять"_s;
    // "ш" selects "Шесть", then "шу" matches nothing and the selection stays where the first
    // letter put it.
    QTest::newRow("no item begins with the whole search")
        << 0 << QList<TimedKey>{{0, u"ш"_s}, {100, u"у"_s}} << u"Шесть"_s;
}

void tst_ListBox::listTypeAheadSelectsTheFirstMatch()
{
    QFETCH(int, start);
    QFETCH(QList<TimedKey>, keys);
    QFETCH(QString, expected);

    TForm form(nullptr);
    TListBox* list = placeNumberList(form, 0, 120, 100);
    QVERIFY(showAndFocus(form, list));
    list->SetItemIndex(start);
    typeTimed(list->widget(), keys);
    // Checked first, because an index of -1 names no item to read.
    QVERIFY(list->ItemIndex() >= 0);
    QCOMPARE(list->Items()->Strings(list->ItemIndex()), expected);
}

void tst_ListBox::listColumnsLayOutTheItems_data()
{
    // The column width is the client width divided by the columns, rounded down but at least 1:
    // 169 - 4 = 165, so two columns give 82, three give 55, and 400 would give 0 and are held at
    // 1.
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columnWidth");

    // The client area is the list less a border of 2 pixels a side.
    QTest::newRow("one column as wide as the list") << 1 << 169 << 165;
    QTest::newRow("two columns, the fraction dropped") << 2 << 169 << 82;
    QTest::newRow("three columns") << 3 << 169 << 55;
    QTest::newRow("more columns than pixels") << 400 << 169 << 1;
}

void tst_ListBox::listColumnsLayOutTheItems()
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
    // Row 5 with two columns is the second item of the second column, at 82, 19.
    for (int row = 0; row < Numbers.size(); ++row)
        QCOMPARE(itemRect(list, row), QRect((row / perColumn) * columnWidth, (row % perColumn) * 19, columnWidth, 19));
    // Rounded up: 22 items at four a column fill 6 columns. At 82 pixels each they need 492 of the
    // 165 available, so the bar shows; at 1 pixel each they need 6 and it does not.
    const int usedColumns = (int(Numbers.size()) + perColumn - 1) / perColumn;
    QCOMPARE(l->horizontalScrollBar()->isVisible(), usedColumns * columnWidth > l->viewport()->width());
    QVERIFY(!l->verticalScrollBar()->isVisible());

    // The columns follow the list's width.
    list->SetWidth(width + 60);
    // 56 is the 60 pixels added less the border of 4, so two columns in a list of 229 become 112
    // wide.
    const int wider = std::max(1, (width + 56) / columns);
    QCOMPARE(itemRect(list, perColumn), QRect(wider, 0, wider, 19));

    // No columns: one column that scrolls vertically.
    list->SetColumns(0);
    // The item that headed the second column is now fifth in the only one, at 76. All 22 need 418
    // pixels, hence the vertical bar.
    QCOMPARE(itemRect(list, perColumn), QRect(0, perColumn * 19, l->viewport()->width(), 19));
    QVERIFY(l->verticalScrollBar()->isVisible());
    QVERIFY(!l->horizontalScrollBar()->isVisible());
}

void tst_ListBox::listItemsAreTheStoredHeight()
{
    TForm form(nullptr);
    TListBox* list = placeNumberList(form, 0, 120, 100);
    QVERIFY(showAndFocus(form, list));
    QCOMPARE(list->ItemHeight(), 19);
    // Neither a smaller nor a larger font may move the items once a height is stored.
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
    // The lowest values allowed are an item height of 1 and 0 columns, and anything below is
    // refused with an exception.
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, plain->SetItemHeight(0));
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, plain->SetColumns(-1));
}

void tst_ListBox::listIntegralHeightShowsWholeItems_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("integral");
    QTest::addColumn<int>("shownHeight");

    // The border takes 4 pixels, and the rest is cut down to whole items: 225 leaves 221, which
    // holds 11 * 19 = 209, so 213 are shown. 212 leaves 208, one short of eleven, and drops to 190
    // + 4 = 194.
    QTest::newRow("eleven items and part of a twelfth") << 225 << false << 225;
    QTest::newRow("cut to eleven items") << 225 << true << 213;
    QTest::newRow("already eleven items") << 213 << true << 213;
    QTest::newRow("one pixel short of eleven") << 212 << true << 194;
}

void tst_ListBox::listIntegralHeightShowsWholeItems()
{
    QFETCH(int, height);
    QFETCH(bool, integral);
    QFETCH(int, shownHeight);

    TForm form(nullptr);
    TListBox* list = placeNumberList(form, 0, 81, height);
    QVERIFY(showAndFocus(form, list));
    list->SetIntegralHeight(integral);
    QCOMPARE(list->widget()->height(), shownHeight);
    // The list's own height keeps the value that was set while just the widget is cut. That is
    // what lets the full height return below.
    QCOMPARE(list->Height(), height);
    QCOMPARE(view(list)->viewport()->height(), shownHeight - 4);

    // Switched off, the list shows its whole height again.
    list->SetIntegralHeight(false);
    QCOMPARE(list->widget()->height(), height);
}

void tst_ListBox::listKeysMoveTheSelectionIntoView_data()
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
    // The first Page Down goes to item 3, the last one wholly in view. The next goes on by three,
    // one less than a page, so one item stays in view as a link.
    QTest::newRow("Page Down to the last whole item") << 0 << 0 << QList<int>{Qt::Key_PageDown} << 3;
    QTest::newRow("Page Down twice") << 0 << 0 << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << 6;
    QTest::newRow("Page Up") << 0 << 10 << QList<int>{Qt::Key_PageUp} << 7;
    QTest::newRow("End") << 0 << 0 << QList<int>{Qt::Key_End} << 21;
    QTest::newRow("End then Home") << 0 << 5 << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
    QTest::newRow("Down from no selection") << 0 << -1 << QList<int>{Qt::Key_Down} << 0;
    QTest::newRow("Down to the next column") << 2 << 3 << QList<int>{Qt::Key_Down} << 4;
    // Left and Right move by a column of four: 1 becomes 5. A move past either end stops at the
    // first or last item, so 19 + 4 = 23 ends at 21 and 2 - 4 at 0.
    QTest::newRow("Right by a column") << 2 << 1 << QList<int>{Qt::Key_Right} << 5;
    QTest::newRow("Right three columns") << 3 << 1 << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << 13;
    QTest::newRow("Left by a column") << 2 << 9 << QList<int>{Qt::Key_Left} << 5;
    QTest::newRow("Left in the first column") << 2 << 2 << QList<int>{Qt::Key_Left} << 0;
    QTest::newRow("Right in the last column") << 2 << 19 << QList<int>{Qt::Key_Right} << 21;
    // A page is the number of columns in view times four items: 1 + 2 * 4 = 9 with two columns, 1
    // + 4 = 5 with one.
    QTest::newRow("Page Down by the columns in view") << 2 << 1 << QList<int>{Qt::Key_PageDown} << 9;
    QTest::newRow("Page Down in one column at a time") << 1 << 1 << QList<int>{Qt::Key_PageDown} << 5;
    QTest::newRow("End in columns") << 3 << 0 << QList<int>{Qt::Key_End} << 21;
}

void tst_ListBox::listKeysMoveTheSelectionIntoView()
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
    // The rectangle is relative to the visible area, so this fails if even one pixel of the
    // selected item is scrolled out.
    QVERIFY(view(list)->viewport()->rect().contains(itemRect(list, expected)));
}

void tst_ListBox::listLayoutSettingsReadTogether()
{
    // Height, item height and the integral height come together only once
    // the list is loaded, whatever order they are applied in.
    TTestForm form(nullptr);
    // Index 6 is the last of the seven items. It can hold only once they are in the list, since an
    // index out of range clears the selection.
    ReadForm(&form, uR"({"class": "TTestForm", "name": "Form1", "children": [
        {"class": "TMemo", "name": "Memo1"},
        {"class": "TListBox", "name": "List1", "properties": {
            "Width": 169, "Height": 120, "Columns": 2, "IntegralHeight": true, "ItemHeight": 19,
            "Font": {"Height": -16}, "ParentFont": false,
            "Items": {"Strings": ["Один", "Два", "Три", "Четыре", "Пять", "Шесть", "Семь"]},
            "ItemIndex": 6}}]})"_s.toUtf8());
    TListBox* list = form.List1;
    // The thickness of a scroll bar depends on the style, so it is asked for and not assumed.
    const int bar = list->widget()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Qt's list layout wants one pixel below the last item of a column.
    const int items = (120 - 4 - bar - 1) / 19;
    QCOMPARE(list->widget()->height(), 4 + bar + items * 19 + 1);
    QCOMPARE(itemRect(list, items), QRect(82, 0, 82, 19));
    QCOMPARE(list->ItemIndex(), 6);
}

void tst_ListBox::listTellsWhatItsWindowShows_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("integralHeight");
    QTest::addColumn<QString>("description");

    // 19-pixel items in a 169-pixel-wide list with a 2-pixel border.
    QTest::newRow("4 rows and a part") << 0 << 97 << false << u"Видно строк: 4 и часть следующей"_s;
    QTest::newRow("11 rows and a part") << 0 << 225 << false << u"Видно строк: 11 и часть следующей"_s;
    QTest::newRow("11 whole rows") << 0 << 213 << false << u"Видно строк: 11"_s;
    QTest::newRow("cut to whole rows") << 0 << 225 << true << u"Видно строк: 11"_s;
    // Six pixels are left inside the border, so no row is whole but one is partly seen.
    QTest::newRow("too low for a row") << 0 << 10 << false << u"Видно строк: 0 и часть следующей"_s;
    QTest::newRow("two columns of 82 and a part") << 2 << 97 << false << u"Видно колонок: 2 и часть следующей"_s;
    QTest::newRow("one column") << 1 << 97 << false << u"Видно колонок: 1"_s;
    QTest::newRow("three columns of 55") << 3 << 97 << false << u"Видно колонок: 3"_s;
}

// Lists that differ only in size or layout are told apart by what their
// windows show, and a change of size tells again.
void tst_ListBox::listTellsWhatItsWindowShows()
{
    QFETCH(int, columns);
    QFETCH(int, height);
    QFETCH(bool, integralHeight);
    QFETCH(QString, description);

    TForm form(nullptr);
    TListBox* list = placeNumberList(form, columns, 169, height);
    list->SetIntegralHeight(integralHeight);
    // Fetched once and asked again after the resize, so the description must follow the list's
    // current size.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list->widget());
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Description), description);
    QCOMPARE(face->text(QAccessible::Name), u"Список вариантов"_s);

    // Leaves 150 x 57 inside the border: exactly three rows, and a width that divides evenly by
    // one, two and three columns, so no layout has a part to report.
    list->SetBounds(8, 8, 4 + 150, 4 + 3 * 19);
    QCOMPARE(
        face->text(QAccessible::Description), columns == 0 ? u"Видно строк: 3"_s : u"Видно колонок: %1"_s.arg(columns));
}

QTEST_MAIN(tst_ListBox)
#include "tst_listbox.moc"
