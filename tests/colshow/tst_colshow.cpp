/*
 * Checks a form of six list boxes that hold the same 22 items but differ in column count, size and
 * whole-row height. QtTest calls init() and cleanup() around each test function and around each
 * row of its data, so a row starts from the form as the fixture opens it. The tests reach the
 * lists through the global Form1 and drive the Qt widgets beneath them with key events. They then
 * compare what the list box reports with what the widget shows: item rectangles, scroll bars and
 * accessible names.
 */
#include "Unit1.h"

#include "support/AccessibleNames.h"
#include "support/ProgramFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The order matters to the expectations below. Index 4, Пять, heads the second column where a
// column holds four items, and the items beginning with Д decide which one type-ahead must pick.
const QStringList Items = {u"Один"_s, u"Два"_s, u"Три"_s, u"Четыре"_s, u"Пять"_s, u"Шесть"_s, u"Семь"_s, u"Восемь"_s,
    u"Девять"_s, u"Десять"_s, u"Одиннадцать"_s, u"Двенадцать"_s, u"Тринадцать"_s, u"Четырнадцать"_s, u"Пятнадцать"_s,
    u"Шестнадцать"_s, u"Семнадцать"_s, u"Восемнадцать"_s, u"Девятнадцать"_s, u"Двадцать"_s, u"Двадцать один"_s,
    u"Двадцать два"_s};

// The counts in itemGeometry_data() follow from this height: a client area 93 pixels high holds 4
// rows (76 pixels) and 17 pixels of a fifth.
constexpr int ItemHeight = 19;

QListWidget* view(TListBox* list)
{
    // The cast is unchecked, so it holds only while a TListBox is built on a QListWidget.
    return static_cast<QListWidget*>(list->widget());
}

QRect itemRect(TListBox* list, int row)
{
    // The rectangle is in viewport coordinates and moves with scrolling: a row scrolled off the
    // top has a negative y.
    return view(list)->visualItemRect(view(list)->item(row));
}

// The items a user sees whole, and the ones cut off at the list's edge.
void countShown(TListBox* list, int& whole, int& part)
{
    // The viewport leaves out the border and the scroll bars, so an item hidden behind a scroll
    // bar is not counted as shown.
    const QRect client = view(list)->viewport()->rect();
    whole = part = 0;
    for (int row = 0; row < list->Items()->Count(); ++row) {
        const QRect item = itemRect(list, row);
        // The order of the tests keeps a whole item out of `part`. In ListBox1 row 4 covers y 76
        // to 94 while the viewport ends at 92, so it is not contained but does intersect.
        if (client.contains(item))
            ++whole;
        else if (client.intersects(item))
            ++part;
    }
}

// A key as the window system delivers it, stamped with the time it was
// typed (a time stamp of 0 would mean none).
void typeAt(TListBox* list, const QString& text, int atMs)
{
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        // The key code is unknown on purpose: the character travels only in the event's text,
        // which also lets Cyrillic letters through without a keyboard layout.
        QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, text);
        // The base of 10000 keeps the stamp of the first key, typed at 0 ms, different from 0.
        event.setTimestamp(quint64(10000 + atMs));
        QApplication::sendEvent(list->widget(), &event);
    }
}

QString selectedText(TListBox* list)
{
    return list->ItemIndex() < 0 ? QString() : list->Items()->Strings(list->ItemIndex());
}

} // namespace

class tst_Colshow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAsDesigned();
    void labelsStandUnderTheirLists_data();
    void labelsStandUnderTheirLists();
    void itemGeometry_data();
    void itemGeometry();
    void resizingTheWindowMovesNothing();
    void keysMoveTheSelectionIntoView_data();
    void keysMoveTheSelectionIntoView();
    void typeAhead_data();
    void typeAhead();
    void accessibility();
    void accessibleNames_data();
    void accessibleNames();
    void listsAreToldApart();

private:
    static TListBox* listBox(const QString& name);

    // Tied to the global pointer through which the tests reach the form, so Form1 may be used only
    // between open() and close().
    ProgramFixture<TForm1> m_program{Form1};
};

TListBox* tst_Colshow::listBox(const QString& name)
{
    // Gives null when the component found is not a TListBox. Most callers use the result
    // unchecked, so a renamed list shows up first in formAsDesigned(), which verifies it.
    return qobject_cast<TListBox*>(Form1->FindComponent(name));
}

void tst_Colshow::initTestCase()
{
    m_program.start();
}

void tst_Colshow::init()
{
    m_program.open();
}

void tst_Colshow::cleanup()
{
    m_program.close();
}

void tst_Colshow::formAsDesigned()
{
    QWidget* window = Form1->widget();
    QCOMPARE(window->windowTitle(), u"Форма, показывающая примеры окон списков"_s);
    QCOMPARE(window->pos(), QPoint(0, 0));
    // The form's own size counts the window frame, the widget's size does not: 618 - 610 leaves 8
    // pixels across and 309 - 275 leaves 34 down.
    QCOMPARE(QSize(Form1->Width(), Form1->Height()), QSize(618, 309));
    QCOMPARE(window->size(), QSize(610, 275));
    // Differing limits mean that the user can resize the window, which
    // resizingTheWindowMovesNothing() relies on.
    QVERIFY(window->minimumSize() != window->maximumSize());
    QVERIFY(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // No themed-controls manifest: the classic look.
    QCOMPARE(QApplication::style()->name().toLower(), u"windows"_s);

    // In the order of the lists' numbers. The last height, 213, is 11 rows of 19 plus two 2-pixel
    // borders, so a list that keeps whole rows has nothing to trim.
    const QList<QRect> bounds = {QRect(8, 16, 169, 97), QRect(8, 144, 169, 97), QRect(216, 16, 169, 97),
        QRect(216, 144, 169, 97), QRect(416, 16, 81, 225), QRect(520, 16, 81, 213)};
    const QList<int> columns = {0, 2, 1, 3, 0, 0};
    QList<QWidget*> tabOrder;
    for (int i = 0; i < 6; ++i) {
        TListBox* list = listBox(u"ListBox%1"_s.arg(i + 1));
        QVERIFY(list);
        QCOMPARE(list->widget()->geometry(), bounds.at(i));
        QCOMPARE(list->Columns(), columns.at(i));
        QCOMPARE(list->IntegralHeight(), i == 5);
        QCOMPARE(list->ItemHeight(), ItemHeight);
        QCOMPARE(list->Items()->ToStringList(), Items);
        QCOMPARE(list->ItemIndex(), -1);
        QCOMPARE(list->widget()->font().pixelSize(), 16);
        QCOMPARE(list->Font()->Name(), u"Tahoma"_s);
        QCOMPARE(list->TabOrder(), i);
        tabOrder.append(list->widget());
    }
    QCOMPARE(QApplication::focusWidget(), Form1->ListBox1->widget());
    // Starts at 1 because the first list already has the focus. Each Tab goes to whichever widget
    // the previous one reached, so one wrong step fails at once.
    for (int i = 1; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tabOrder.at(i));
    }
}

void tst_Colshow::labelsStandUnderTheirLists_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("place");

    QTest::newRow("Label1") << u"Label1"_s << u"ListBox1"_s << u"Columns = 0"_s << QPoint(8, 120);
    QTest::newRow("Label2") << u"Label2"_s << u"ListBox2"_s << u"Columns = 2"_s << QPoint(8, 256);
    QTest::newRow("Label3") << u"Label3"_s << u"ListBox3"_s << u"Columns = 1"_s << QPoint(216, 120);
    QTest::newRow("Label4") << u"Label4"_s << u"ListBox4"_s << u"Columns = 3"_s << QPoint(216, 256);
}

void tst_Colshow::labelsStandUnderTheirLists()
{
    QFETCH(QString, label);
    QFETCH(QString, list);
    QFETCH(QString, caption);
    QFETCH(QPoint, place);

    auto* text = qobject_cast<TLabel*>(Form1->FindComponent(label));
    TListBox* box = listBox(list);
    // Both casts give null for a missing or differently typed component, so this must come before
    // the first use of either.
    QVERIFY(text && box);
    QCOMPARE(text->Caption(), caption);
    QCOMPARE(text->Font()->Height(), -11);

    // Sized to its text in the form's font, at its stored place under the
    // list, and inside the form.
    const QFontMetrics metrics(text->widget()->font());
    const QRect shown = text->widget()->geometry();
    QCOMPARE(shown.topLeft(), place);
    QVERIFY(shown.width() >= metrics.horizontalAdvance(caption));
    QVERIFY(shown.height() >= metrics.height());
    // QRect::bottom() is the last row inside the rectangle: for ListBox1 it is 16 + 97 - 1 = 112,
    // and its label starts at 120.
    QVERIFY(shown.top() > box->widget()->geometry().bottom());
    QVERIFY(Form1->widget()->rect().contains(shown));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(text->widget());
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), caption);
}

void tst_Colshow::itemGeometry_data()
{
    // A column width of 0 stands for a single column as wide as the viewport, and goes with 22
    // items per column so that row / perColumn stays 0. `whole` and `part` are what countShown()
    // must find before any scrolling.
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("columnWidth");
    QTest::addColumn<int>("perColumn");
    QTest::addColumn<int>("whole");
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("scrollsSideways");

    // The small lists are 169 x 97 with a 2-pixel border, a client area of
    // 165 x 93, less the scroll bar's height where columns scroll. Two
    // columns of 82 leave one pixel of the third in view.
    QTest::newRow("ListBox1: one column scrolled vertically") << u"ListBox1"_s << 0 << 22 << 4 << 1 << false;
    QTest::newRow("ListBox2: two columns of 82") << u"ListBox2"_s << 82 << 4 << 8 << 4 << true;
    QTest::newRow("ListBox3: one column of 165 at a time") << u"ListBox3"_s << 165 << 4 << 4 << 0 << true;
    // 165 / 3 is exactly 55, so no fourth column peeks in, unlike the third one of ListBox2.
    QTest::newRow("ListBox4: three columns of 55") << u"ListBox4"_s << 55 << 4 << 12 << 0 << true;
    QTest::newRow("ListBox5: eleven items and part of a twelfth") << u"ListBox5"_s << 0 << 22 << 11 << 1 << false;
    QTest::newRow("ListBox6: eleven whole items") << u"ListBox6"_s << 0 << 22 << 11 << 0 << false;
}

void tst_Colshow::itemGeometry()
{
    QFETCH(QString, list);
    QFETCH(int, columnWidth);
    QFETCH(int, perColumn);
    QFETCH(int, whole);
    QFETCH(int, part);
    QFETCH(bool, scrollsSideways);

    TListBox* box = listBox(list);
    QListWidget* l = view(box);
    // The expected client sizes subtract this 2-pixel border on each side, so it is checked first:
    // another border would shift the later numbers.
    QCOMPARE(l->frameWidth(), 2);
    QCOMPARE(l->viewport()->geometry().topLeft(), QPoint(2, 2));
    // The viewport is already narrower by the vertical scroll bar, so the single column's width is
    // read rather than written down.
    const int width = columnWidth > 0 ? columnWidth : l->viewport()->width();
    // Items run down a column before the next one starts. With 4 per column and a width of 82, row
    // 5 is in column 1 at position 1, which gives x = 82 and y = 19.
    for (int row = 0; row < Items.size(); ++row)
        QCOMPARE(itemRect(box, row), QRect(row / perColumn * width, row % perColumn * ItemHeight, width, ItemHeight));

    int shownWhole = 0;
    int shownPart = 0;
    countShown(box, shownWhole, shownPart);
    QCOMPARE(shownWhole, whole);
    QCOMPARE(shownPart, part);
    QCOMPARE(l->horizontalScrollBar()->isVisible(), scrollsSideways);
    QCOMPARE(l->verticalScrollBar()->isVisible(), !scrollsSideways);
}

void tst_Colshow::resizingTheWindowMovesNothing()
{
    QList<QRect> before;
    for (int i = 1; i <= 6; ++i)
        before.append(listBox(u"ListBox%1"_s.arg(i))->widget()->geometry());
    Form1->widget()->resize(900, 600);
    // The window system may apply the new size later, so the check retries until it arrives;
    // comparing the lists sooner could pass without any resize.
    QTRY_COMPARE(Form1->widget()->size(), QSize(900, 600));
    for (int i = 1; i <= 6; ++i)
        QCOMPARE(listBox(u"ListBox%1"_s.arg(i))->widget()->geometry(), before.at(i - 1));
    // Row 4 still heads the second column at x = 82, so the columns were not laid out again for
    // the wider window.
    QCOMPARE(itemRect(Form1->ListBox2, 4), QRect(82, 0, 82, ItemHeight));
    QCOMPARE(Form1->Label2->widget()->pos(), QPoint(8, 256));
}

void tst_Colshow::keysMoveTheSelectionIntoView_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("expected");

    // Nothing is selected at the start, yet two Downs end at index 2: the first one counts from
    // row 0.
    QTest::newRow("Down in one column") << u"ListBox1"_s << QList<int>{Qt::Key_Down, Qt::Key_Down} << u"Три"_s;
    // Page Down moves by the whole rows in view less one. ListBox1 shows 4, so the index goes 0,
    // 3, 6, which is Семь; ListBox6 below shows 11 and goes from 0 to 10.
    QTest::newRow("Down past the visible items")
        << u"ListBox1"_s << QList<int>{Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageDown} << u"Семь"_s;
    QTest::newRow("End of one column") << u"ListBox5"_s << QList<int>{Qt::Key_End} << u"Двадцать два"_s;
    QTest::newRow("Page Down in eleven items")
        << u"ListBox6"_s << QList<int>{Qt::Key_Home, Qt::Key_PageDown} << u"Одиннадцать"_s;
    QTest::newRow("Right by a column") << u"ListBox2"_s << QList<int>{Qt::Key_Home, Qt::Key_Right} << u"Пять"_s;
    // Each Right adds the four items of a column: 0, 4, 8. Only one pixel of the column with item
    // 8 is in view, so the list has to scroll.
    QTest::newRow("Right into a hidden column")
        << u"ListBox2"_s << QList<int>{Qt::Key_Home, Qt::Key_Right, Qt::Key_Right} << u"Девять"_s;
    QTest::newRow("Down into the next column")
        << u"ListBox4"_s << QList<int>{Qt::Key_Home, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}
        << u"Пять"_s;
    // End selects index 21 and Left takes off one column of four, leaving 17, Восемнадцать.
    QTest::newRow("Left back") << u"ListBox4"_s << QList<int>{Qt::Key_End, Qt::Key_Left} << u"Восемнадцать"_s;
    QTest::newRow("the next column of a one-column-wide list")
        << u"ListBox3"_s << QList<int>{Qt::Key_Home, Qt::Key_Right} << u"Пять"_s;
    QTest::newRow("End of columns") << u"ListBox3"_s << QList<int>{Qt::Key_End} << u"Двадцать два"_s;
}

void tst_Colshow::keysMoveTheSelectionIntoView()
{
    QFETCH(QString, list);
    QFETCH(QList<int>, keys);
    QFETCH(QString, expected);

    TListBox* box = listBox(list);
    box->SetFocus();
    for (int key : keys)
        QTest::keyClick(box->widget(), Qt::Key(key));
    QCOMPARE(selectedText(box), expected);
    // The selected item must lie wholly inside the viewport; a sliver of its column is not enough.
    QVERIFY(view(box)->viewport()->rect().contains(itemRect(box, box->ItemIndex())));
}

void tst_Colshow::typeAhead_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<QString>("expected");

    // The second д starts a new search from the top, so it finds Два again and does not move on to
    // Девять.
    QTest::newRow("д, and д again after the interval") << QString() << u"дд"_s << 700 << u"Два"_s;
    // The search does not start at the selection either: from Девять, index 8, it must return to
    // Два, index 1, and not go on to Двенадцать.
    QTest::newRow("дв within the interval, from Девять") << u"Девять"_s << u"дв"_s << 200 << u"Два"_s;
    QTest::newRow("де within the interval") << QString() << u"де"_s << 499 << u"Девять"_s;
    // Tells Девятнадцать from Девять only at the sixth letter, so the typed letters must add up,
    // and match whatever their case.
    QTest::newRow("ДЕВЯТН in capitals") << QString() << u"ДЕВЯТН"_s << 100 << u"Девятнадцать"_s;
    // No item begins with "пш", so Шесть is reached only if the late ш is searched for alone.
    QTest::newRow("п, then ш after the interval") << QString() << u"пш"_s << 600 << u"Шесть"_s;
}

void tst_Colshow::typeAhead()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(int, gapMs);
    QFETCH(QString, expected);

    // The same in a one-column and a multi-column list.
    for (TListBox* box : {Form1->ListBox1, Form1->ListBox4}) {
        // An empty `start` matches no item, so those rows begin without a selection.
        box->SetItemIndex(box->Items()->IndexOf(start));
        box->SetFocus();
        // The second list's keys are stamped 100 seconds later, so that they cannot pass for a
        // continuation of the first list's. With a gap of 700 the stamps are 10000 and 10700, then
        // 110000 and 110700.
        for (qsizetype i = 0; i < typed.size(); ++i)
            typeAt(box, typed.mid(i, 1), int(i) * gapMs + int(box == Form1->ListBox4) * 100000);
        QCOMPARE(selectedText(box), expected);
        QVERIFY(view(box)->viewport()->rect().contains(itemRect(box, box->ItemIndex())));
    }
}

void tst_Colshow::accessibility()
{
    TListBox* box = Form1->ListBox2;
    box->SetFocus();
    QTest::keyClick(box->widget(), Qt::Key_Home);
    // One column to the right of row 0 is row 4, the one that must be reported as selected below.
    QTest::keyClick(box->widget(), Qt::Key_Right);

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box->widget());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), int(Items.size()));
    // Accessible rectangles are in screen coordinates and itemRect() gives viewport ones, so this
    // offset joins the two.
    const QPoint origin = view(box)->viewport()->mapToGlobal(QPoint(0, 0));
    for (int row = 0; row < Items.size(); ++row) {
        QAccessibleInterface* item = list->child(row);
        QVERIFY(item);
        QCOMPARE(item->text(QAccessible::Name), Items.at(row));
        QCOMPARE(bool(item->state().selected), row == 4);
        // Items in view report where they are drawn.
        if (row < 8)
            QCOMPARE(item->rect(), itemRect(box, row).translated(origin));
    }
    QAccessibleTableInterface* table = list->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->selectedCellCount(), 1);
    QCOMPARE(table->selectedCells().first()->text(QAccessible::Name), u"Пять"_s);
}

void tst_Colshow::accessibleNames_data()
{
    AccessibleNames::addColumns();
    QTest::newRow("Form1") << u"Form1"_s << QAccessible::Window << u"Форма, показывающая примеры окон списков"_s;
    QTest::newRow("Label1") << u"Label1"_s << QAccessible::StaticText << u"Columns = 0"_s;
    QTest::newRow("Label2") << u"Label2"_s << QAccessible::StaticText << u"Columns = 2"_s;
    QTest::newRow("Label3") << u"Label3"_s << QAccessible::StaticText << u"Columns = 1"_s;
    QTest::newRow("Label4") << u"Label4"_s << QAccessible::StaticText << u"Columns = 3"_s;
    // Each small list is named by the label under it.
    QTest::newRow("ListBox1") << u"ListBox1"_s << QAccessible::List << u"Columns = 0"_s;
    QTest::newRow("ListBox2") << u"ListBox2"_s << QAccessible::List << u"Columns = 2"_s;
    QTest::newRow("ListBox3") << u"ListBox3"_s << QAccessible::List << u"Columns = 1"_s;
    QTest::newRow("ListBox4") << u"ListBox4"_s << QAccessible::List << u"Columns = 3"_s;
    // The two tall lists have no label and share a general name; listsAreToldApart() checks that
    // their descriptions differ.
    QTest::newRow("ListBox5") << u"ListBox5"_s << QAccessible::List << u"Список вариантов"_s;
    QTest::newRow("ListBox6") << u"ListBox6"_s << QAccessible::List << u"Список вариантов"_s;
}

void tst_Colshow::accessibleNames()
{
    AccessibleNames::verifyRow(Form1);
}

// No two of the six lists are announced alike: each tells what its window
// shows, which is what a user sees differ between the two tall lists.
void tst_Colshow::listsAreToldApart()
{
    // The counts agree with itemGeometry_data(): ListBox2 shows 8 whole items at 4 to a column,
    // hence 2 columns, and a pixel of the third counts as a part.
    const QList<std::pair<TListBox*, QString>> described = {
        {Form1->ListBox1, u"Видно строк: 4 и часть следующей"_s},
        {Form1->ListBox2, u"Видно колонок: 2 и часть следующей"_s},
        {Form1->ListBox3, u"Видно колонок: 1"_s},
        {Form1->ListBox4, u"Видно колонок: 3"_s},
        {Form1->ListBox5, u"Видно строк: 11 и часть следующей"_s},
        {Form1->ListBox6, u"Видно строк: 11"_s},
    };
    for (const auto& [list, description] : described) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list->widget());
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Description), description);
    }
    const QStringList alike = AccessibleNames::announcedAlike(Form1);
    // The names found alike become the failure message, so a failing run says which controls
    // clash.
    QVERIFY2(alike.isEmpty(), qPrintable(alike.join(u"; "_s)));
}

// Supplies main(). The moc file is included below because a Q_OBJECT class defined in a .cpp file
// needs its generated code in the same file.
QTEST_MAIN(tst_Colshow)
#include "tst_colshow.moc"
