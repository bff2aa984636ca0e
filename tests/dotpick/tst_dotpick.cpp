/*
 * Checks a form whose editor shows a list of names when a full stop is typed, and appends the
 * chosen name to the caret's line on a double-click. The helpers play the user: placeCaret() needs
 * the focus in the editor, typeFullStop() moves it to the list, and clickEditorLineEnd() brings it
 * back with the list still shown. Keys go to the focused widget, so the order of these calls
 * decides who receives them. Results are read both from the form's components and from the Qt
 * widgets beneath them, because the two could drift apart.
 */
#include "Unit1.h"

#include "support/AccessibleNames.h"
#include "support/ProgramFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// The third line is where most tests type. It is 29 characters long, its two leading spaces
// included, and the caret positions expected below depend on that.
const QStringList OriginalLines = {
    u"if Button1.Top > 0 then"_s,
    u"begin"_s,
    u"  Caption := IntToStr(Button1"_s,
    u"end;"_s,
};

// The list is placed one line of its own default font, plus a gap, below the
// caret; the default font is 13 pixels high.
constexpr int ListGap = 13 + 4;

// The editor holds each line of the form's text with its line break.
QString documentText(const QStringList& lines)
{
    // The last line gets a break too: "a" and "b" become "a\nb\n". The document therefore ends in
    // an empty paragraph, which the form's line count leaves out.
    return lines.join(u'\n') + u'\n';
}

} // namespace

class tst_Dotpick : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAsDesigned();
    void wordListCreatedHidden();
    void fullStopShowsList_data();
    void fullStopShowsList();
    void doubleClickAppendsName_data();
    void doubleClickAppendsName();
    void doubleClickBelowTheItems_data();
    void doubleClickBelowTheItems();
    void wrappedLine_data();
    void wrappedLine();
    void editorKeyWhileListShown_data();
    void editorKeyWhileListShown();
    void fullStopWhileListShownMovesIt();
    void listStaysInPlaceWhenEditorScrolls();
    void nameAppendedToTheLastEmptyLine();
    void listKeys_data();
    void listKeys();
    void tabLeavesTheList_data();
    void tabLeavesTheList();
    void keyChordsInTheEditor_data();
    void keyChordsInTheEditor();
    void inputMethodCharacters_data();
    void inputMethodCharacters();
    void accessibility();
    void accessibleNames_data();
    void accessibleNames();

private:
    static QPlainTextEdit* editor();
    static QListWidget* list();
    static QStringList lines();
    static void typeKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void placeCaret(int line, int column);
    static QPoint typeFullStop();
    static void clickEditorLineEnd(int line);
    static void doubleClick(const QPoint& position);
    static void doubleClickItem(int row);

    ProgramFixture<TForm1> m_program{Form1};
};

QPlainTextEdit* tst_Dotpick::editor()
{
    // Gives null if the memo is built on another widget class.
    return qobject_cast<QPlainTextEdit*>(Form1->Editor->widget());
}

QListWidget* tst_Dotpick::list()
{
    return qobject_cast<QListWidget*>(Form1->WordList->widget());
}

QStringList tst_Dotpick::lines()
{
    // Reads lines as they are displayed: a paragraph that wraps gives one entry for each piece,
    // while toPlainText() gives it whole. wrappedLine() depends on the difference.
    QStringList result;
    for (int i = 0; i < Form1->Editor->Lines()->Count(); ++i)
        result.append(Form1->Editor->Lines()->Strings(i));
    return result;
}

// Keys go to whichever widget has the keyboard focus, as a real keyboard's
// would. Codes below 0x100 are typed as that character.
void tst_Dotpick::typeKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Looked up for each key, because a single full stop moves the focus from the editor to the
    // list.
    QWidget* target = QApplication::focusWidget();
    // Qt's codes for keys such as Tab or Esc start far above 0x100. Sending the rest as characters
    // keeps their case, so 't' and 'T' arrive as different texts.
    if (key < 0x100)
        QTest::keyClick(target, char(key), modifiers);
    else
        QTest::keyClick(target, Qt::Key(key), modifiers);
}

// A column of -1 puts the caret at the end of the line.
void tst_Dotpick::placeCaret(int line, int column)
{
    // Starting from the top makes the result independent of where the caret was. Down moves by
    // displayed lines, so `line` counts the pieces of a wrapped paragraph as well.
    typeKey(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < line; ++i)
        typeKey(Qt::Key_Down);
    if (column < 0) {
        typeKey(Qt::Key_End);
    } else {
        // Down tries to keep the column, and Home drops it before the steps to the right are
        // counted.
        typeKey(Qt::Key_Home);
        for (int i = 0; i < column; ++i)
            typeKey(Qt::Key_Right);
    }
}

// Returns where the caret stood in the editor's client area just before the
// full stop went in.
QPoint tst_Dotpick::typeFullStop()
{
    // Taken first because the full stop pushes the caret one character on, while the list is
    // placed from where the caret stood before it.
    const QPoint caret = editor()->cursorRect().topLeft();
    typeKey('.');
    return caret;
}

// Clicks right of the text of an unwrapped line, which puts the caret at its
// end. The lines clicked here lie above a shown list, so the click misses it.
void tst_Dotpick::clickEditorLineEnd(int line)
{
    // Paragraph numbers equal line numbers only while nothing wraps.
    const QTextBlock block = editor()->document()->findBlockByNumber(line);
    const int y = editor()->cursorRect(QTextCursor(block)).center().y();
    QTest::mouseClick(
        editor()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(editor()->viewport()->width() - 4, y));
}

// The whole sequence a real double-click delivers. The form's handler runs
// when the double-click arrives, before the list sees it, so the item must
// already be selected by the first press, as it is for a user.
void tst_Dotpick::doubleClick(const QPoint& position)
{
    // The mouse events go to the viewport, so `position` must be in its coordinates, as
    // visualItemRect() gives them.
    QWidget* viewport = list()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, position);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, position);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, position);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, position);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, position);
}

void tst_Dotpick::doubleClickItem(int row)
{
    doubleClick(list()->visualItemRect(list()->item(row)).center());
}

void tst_Dotpick::initTestCase()
{
    m_program.start();
}

void tst_Dotpick::init()
{
    m_program.open();
}

void tst_Dotpick::cleanup()
{
    m_program.close();
}

void tst_Dotpick::formAsDesigned()
{
    QWidget* window = Form1->widget();
    QCOMPARE(Form1->Caption(), u"Завершение кода"_s);
    QCOMPARE(window->windowTitle(), u"Завершение кода"_s);
    QCOMPARE(Form1->Left(), 193);
    QCOMPARE(Form1->Top(), 114);
    QCOMPARE(window->pos(), QPoint(193, 114));
    QCOMPARE(Form1->ClientWidth(), 467);
    QCOMPARE(Form1->ClientHeight(), 200);
    QCOMPARE(window->size(), QSize(467, 200));
    // Equal minimum and maximum sizes fix the window's size, which agrees with the missing
    // maximize button.
    QCOMPARE(window->minimumSize(), QSize(467, 200));
    QCOMPARE(window->maximumSize(), QSize(467, 200));
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    // The program carries the themed-controls manifest.
    QCOMPARE(QApplication::style()->name().toLower(), u"fusion"_s);
    // actualSize() does not give more than the icon can supply, so the full 32 x 32 shows that a
    // picture of that size is there.
    QCOMPARE(QApplication::windowIcon().actualSize(QSize(32, 32)), QSize(32, 32));

    TMemo* memo = Form1->Editor;
    QVERIFY(memo);
    QCOMPARE(QRect(memo->Left(), memo->Top(), memo->Width(), memo->Height()), QRect(8, 8, 449, 185));
    QCOMPARE(memo->widget()->geometry(), QRect(8, 8, 449, 185));
    // Four, although the text ends with a line break: the empty line after it holds the caret but
    // is not counted.
    QCOMPARE(memo->Lines()->Count(), 4);
    QCOMPARE(lines(), OriginalLines);
    QCOMPARE(memo->Font()->Name(), u"Courier New"_s);
    QCOMPARE(memo->widget()->font().family(), u"Courier New"_s);
    QCOMPARE(memo->widget()->font().pixelSize(), 13);
    QCOMPARE(QApplication::focusWidget(), memo->widget());
}

void tst_Dotpick::wordListCreatedHidden()
{
    TListBox* wordList = Form1->WordList;
    QVERIFY(wordList);
    QVERIFY(!wordList->Visible());
    QVERIFY(!wordList->widget()->isVisible());
    QCOMPARE(wordList->Width(), 200);
    QCOMPARE(wordList->Height(), 100);
    QCOMPARE(wordList->widget()->size(), QSize(200, 100));
    QCOMPARE(wordList->Owner(), Form1);
    QCOMPARE(wordList->Parent(), Form1->Editor);
    // The list lives inside the editor's client area, so its Left and Top can be compared directly
    // with the caret's rectangle, with no conversion.
    QCOMPARE(wordList->widget()->parentWidget(), Form1->Editor->clientWidget());
    QCOMPARE(wordList->Items()->Count(), 3);
    QCOMPARE(wordList->Items()->Strings(0), u"Caption"_s);
    QCOMPARE(wordList->Items()->Strings(1), u"Top"_s);
    QCOMPARE(wordList->Items()->Strings(2), u"Left"_s);
    // The widget must hold the same number of items as the component's own list.
    QCOMPARE(list()->count(), 3);
    QCOMPARE(wordList->Font()->Name(), u"Courier New"_s);
    QCOMPARE(wordList->Font()->Height(), -13);
    QCOMPARE(wordList->widget()->font().family(), u"Courier New"_s);
    QCOMPARE(wordList->widget()->font().pixelSize(), 13);
    // The placement below the caret measures with the canvas, which keeps
    // the default font rather than the editor's.
    QCOMPARE(wordList->Canvas()->Font()->Height(), -11);
    // This is the 13 in ListGap, so a change of the canvas font shows here before it upsets the
    // placement tests.
    QCOMPARE(wordList->Canvas()->TextHeight(u"W"_s), 13);
}

void tst_Dotpick::fullStopShowsList_data()
{
    QTest::addColumn<int>("newLines");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("clampLeft");
    QTest::addColumn<bool>("clampTop");

    QTest::newRow("end of third line") << 0 << 2 << QString() << false << false;
    // The list fits while the caret's x is below 449 - 200 = 249. Two more characters on the third
    // line stay under that, and the third in the next row goes over.
    QTest::newRow("just inside the right edge") << 0 << 2 << u"xy"_s << false << false;
    QTest::newRow("at the right edge") << 0 << 2 << u"xyz"_s << true << false;
    QTest::newRow("fifth line") << 1 << 4 << QString() << false << false;
    // Vertically the limit is y + 17 + 100 reaching 185, a caret at y = 68 or lower down: the
    // fifth line is above it and the sixth is not.
    QTest::newRow("sixth line") << 2 << 5 << QString() << false << true;
    // 32 characters on an empty line put the caret in the same column as the third line's 29 plus
    // "xyz", so both limits are passed at once.
    QTest::newRow("sixth line at the right edge") << 2 << 5 << u"abcdefghijklmnopqrstuvwxyz012345"_s << true << true;
}

void tst_Dotpick::fullStopShowsList()
{
    QFETCH(int, newLines);
    QFETCH(int, line);
    QFETCH(QString, typed);
    QFETCH(bool, clampLeft);
    QFETCH(bool, clampTop);

    // The caret can already stand on the empty fifth line, but that line is not counted among
    // Lines(). One Return makes index 4 readable, and two make index 5 readable.
    if (newLines > 0) {
        typeKey(Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < newLines; ++i)
            typeKey(Qt::Key_Return);
    }
    placeCaret(line, -1);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    // Read before the full stop so that the check below shows exactly one character added, at the
    // end.
    const QString before = Form1->Editor->Lines()->Strings(line);

    const QPoint caret = typeFullStop();
    // The row must really put the caret where it says.
    QCOMPARE(caret.x() + 200 >= 449, clampLeft);
    // A font of other measures could put the caret on the wrong side of a limit. This stops the
    // row there, so that it does not test the wrong case.
    QCOMPARE(caret.y() + ListGap + 100 >= 185, clampTop);

    QCOMPARE(Form1->Editor->Lines()->Strings(line), before + u'.');
    QVERIFY(Form1->WordList->Visible());
    QVERIFY(list()->isVisible());
    QCOMPARE(QApplication::focusWidget(), list());
    // The first item is selected at once, so a key or a double-click has an item to work on.
    QCOMPARE(Form1->WordList->ItemIndex(), 0);
    QCOMPARE(list()->currentItem()->text(), u"Caption"_s);
    // A list that would reach an edge is set back 20 pixels from it: 449 - 200 - 20 = 229 across
    // and 185 - 100 - 20 = 65 down. Each direction is decided on its own.
    const QPoint expected(clampLeft ? 229 : caret.x(), clampTop ? 65 : caret.y() + ListGap);
    QCOMPARE(QPoint(Form1->WordList->Left(), Form1->WordList->Top()), expected);
    QCOMPARE(list()->geometry(), QRect(expected, QSize(200, 100)));
}

void tst_Dotpick::doubleClickAppendsName_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Top at the end of the third line") << 2 << -1 << 1 << u"  Caption := IntToStr(Button1.Top"_s;
    QTest::newRow("Left") << 2 << -1 << 2 << u"  Caption := IntToStr(Button1.Left"_s;
    QTest::newRow("Caption on the first line") << 0 << -1 << 0 << u"if Button1.Top > 0 then.Caption"_s;
    // Column 9 is just after "  Caption", so the full stop goes there while Top still lands at the
    // end of the line: the name is appended, not inserted at the caret.
    QTest::newRow("caret in mid-line") << 2 << 9 << 1 << u"  Caption. := IntToStr(Button1Top"_s;
    QTest::newRow("caret at line start") << 1 << 0 << 2 << u".beginLeft"_s;
}

void tst_Dotpick::doubleClickAppendsName()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, item);
    QFETCH(QString, expected);

    placeCaret(line, column);
    typeFullStop();
    QVERIFY(list()->isVisible());
    doubleClickItem(item);

    // The whole text is compared, so a name written to a wrong line fails as well.
    QStringList expectedLines = OriginalLines;
    expectedLines[line] = expected;
    QCOMPARE(lines(), expectedLines);
    QVERIFY(!Form1->WordList->Visible());
    QVERIFY(!list()->isVisible());
    QCOMPARE(QApplication::focusWidget(), editor());
    const TPoint caret = Form1->Editor->CaretPos();
    // The caret must end up behind the appended name, ready for more typing, even when the full
    // stop was typed in mid-line.
    QCOMPARE(caret.X, int(expected.size()));
    QCOMPARE(caret.Y, line);
}

void tst_Dotpick::doubleClickBelowTheItems_data()
{
    QTest::addColumn<bool>("clearSelection");
    QTest::addColumn<QString>("appended");

    // A click in the empty space keeps the selected item, so the name is
    // still appended; only a program can leave the list without one.
    QTest::newRow("selection cleared") << true << QString();
    QTest::newRow("empty space below the items") << false << u"Caption"_s;
}

void tst_Dotpick::doubleClickBelowTheItems()
{
    QFETCH(bool, clearSelection);
    QFETCH(QString, appended);

    placeCaret(2, -1);
    typeFullStop();
    QVERIFY(list()->isVisible());
    if (clearSelection) {
        // Done after the full stop, because showing the list selects its first item again.
        Form1->WordList->SetItemIndex(-1);
        QCOMPARE(Form1->WordList->ItemIndex(), -1);
    }
    // Aims 20 pixels below the last item. The two checks that follow make sure that the point is
    // inside the list and on no item, or the test would prove nothing.
    const QRect last = list()->visualItemRect(list()->item(list()->count() - 1));
    const QPoint below(last.center().x(), last.bottom() + 20);
    QVERIFY(list()->viewport()->rect().contains(below));
    QVERIFY(!list()->itemAt(below));
    doubleClick(below);

    QStringList expectedLines = OriginalLines;
    expectedLines[2] += u'.' + appended;
    QCOMPARE(lines(), expectedLines);
    // The list closes and the editor gets the focus back even when there was no name to append.
    QVERIFY(!list()->isVisible());
    QCOMPARE(QApplication::focusWidget(), editor());
}

void tst_Dotpick::wrappedLine_data()
{
    QTest::addColumn<int>("linesUp");
    QTest::addColumn<int>("caretLine");

    // The full stop and the name belong to the displayed line the caret is on, so moving up one
    // line changes the expected place within the same paragraph.
    QTest::newRow("caret on the second piece") << 0 << 2;
    QTest::newRow("caret on the first piece") << 1 << 1;
}

// "begin" grows into a paragraph that wraps onto a second displayed line.
void tst_Dotpick::wrappedLine()
{
    QFETCH(int, linesUp);
    QFETCH(int, caretLine);

    placeCaret(1, -1);
    QTest::keyClicks(QApplication::focusWidget(), u" x := Button1 + Button2 + Button3 + Button4 + Button5 + Button6"_s);
    // Four lines become five, which proves that the paragraph wrapped; without that the test would
    // only repeat the plain case.
    QCOMPARE(Form1->Editor->Lines()->Count(), 5);
    for (int i = 0; i < linesUp; ++i)
        typeKey(Qt::Key_Up);
    typeFullStop();
    QVERIFY(list()->isVisible());
    // CaretPos counts displayed lines, just as Lines() does, so the two indexes can be used
    // together.
    QCOMPARE(Form1->Editor->CaretPos().Y, caretLine);
    // Taken after the full stop and before the name, so that the name is the one difference left
    // to check.
    const QStringList shown = lines();
    QCOMPARE(shown.size(), 5);

    doubleClickItem(1);

    // The name goes at the end of the caret's displayed line, which for the
    // first piece is the middle of the paragraph.
    QStringList pieces = shown;
    pieces[caretLine] += u"Top"_s;
    // The pieces are joined with nothing between them, since the wrap is only on display and puts
    // no line break into the text.
    const QString paragraph = pieces.at(1) + pieces.at(2);
    QCOMPARE(editor()->toPlainText(),
        documentText({OriginalLines.at(0), paragraph, OriginalLines.at(2), OriginalLines.at(3)}));
    QVERIFY(!list()->isVisible());
    QCOMPARE(QApplication::focusWidget(), editor());
}

void tst_Dotpick::editorKeyWhileListShown_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("hides");
    QTest::addColumn<QString>("expected");

    // `head` stops at the end of the third line without its break, which `tail` begins with, so a
    // row can put what its key typed between the two.
    const QString head = documentText(OriginalLines.mid(0, 2)) + u"  Caption := IntToStr(Button1"_s;
    const QString tail = u"\nend;\n"_s;
    QTest::newRow("letter") << int('x') << true << head + u".x"_s + tail;
    QTest::newRow("digit") << int('7') << true << head + u".7"_s + tail;
    QTest::newRow("space") << int(' ') << true << head + u". "_s + tail;
    // Backspace removes the full stop itself, so the text is back to the original and the list
    // goes.
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << true << head + tail;
    QTest::newRow("Enter") << int(Qt::Key_Return) << true << head + u".\n"_s + tail;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << true << head + u".\t"_s + tail;
    // Esc hides the list but leaves the full stop, and adds nothing to the text.
    QTest::newRow("Esc") << int(Qt::Key_Escape) << true << head + u"."_s + tail;
    QTest::newRow("Left") << int(Qt::Key_Left) << false << head + u"."_s + tail;
    QTest::newRow("Up") << int(Qt::Key_Up) << false << head + u"."_s + tail;
    // Delete at the line's end takes away the line break and joins "end;" to the line. The text
    // changes, yet the list stays, as it does for the arrow keys.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << false << head + u".end;\n"_s;
}

void tst_Dotpick::editorKeyWhileListShown()
{
    QFETCH(int, key);
    QFETCH(bool, hides);
    QFETCH(QString, expected);

    placeCaret(2, -1);
    typeFullStop();
    // The full stop left the focus in the list. A click puts it back in the editor without hiding
    // the list, which is the state under test.
    clickEditorLineEnd(2);
    QCOMPARE(QApplication::focusWidget(), editor());
    // 29 characters and the full stop: the caret is at column 30.
    QCOMPARE(Form1->Editor->CaretPos().X, int(OriginalLines.at(2).size()) + 1);
    QVERIFY(list()->isVisible());

    typeKey(key);

    QCOMPARE(editor()->toPlainText(), expected);
    QCOMPARE(list()->isVisible(), !hides);
    QCOMPARE(Form1->WordList->Visible(), !hides);
    QCOMPARE(QApplication::focusWidget(), editor());
}

void tst_Dotpick::fullStopWhileListShownMovesIt()
{
    placeCaret(2, -1);
    typeFullStop();
    // Moves the selection off the first item, so that the later check for index 0 shows a reset
    // and not a leftover.
    typeKey(Qt::Key_Down);
    QCOMPARE(Form1->WordList->ItemIndex(), 1);
    const QPoint first = list()->pos();

    clickEditorLineEnd(0);
    QCOMPARE(QApplication::focusWidget(), editor());
    const QPoint caret = typeFullStop();

    QCOMPARE(Form1->Editor->Lines()->Strings(0), OriginalLines.at(0) + u'.');
    QVERIFY(list()->isVisible());
    QCOMPARE(QApplication::focusWidget(), list());
    QCOMPARE(Form1->WordList->ItemIndex(), 0);
    QCOMPARE(list()->pos(), QPoint(caret.x(), caret.y() + ListGap));
    // Guards against both places being the same, in which case the comparison above would pass for
    // a list that had not moved.
    QVERIFY(list()->pos() != first);
}

void tst_Dotpick::listStaysInPlaceWhenEditorScrolls()
{
    typeKey(Qt::Key_End, Qt::ControlModifier);
    typeKey(Qt::Key_Return);
    // The caret is now on the sixth line, low enough for the list to be set back from the bottom
    // edge to 65.
    typeKey('.');
    QCOMPARE(Form1->WordList->Top(), 65);

    // Back in the editor, enough new lines to scroll it, and a full stop at
    // the bottom again: the list goes to the same place as before.
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    typeKey(Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 12; ++i)
        typeKey(Qt::Key_Return);
    // Without real scrolling the rest would test nothing new.
    QVERIFY(editor()->verticalScrollBar()->value() > 0);
    typeKey('.');
    QVERIFY(list()->isVisible());
    QCOMPARE(Form1->WordList->Top(), 65);
    // Top is what the component remembers and the geometry is where the widget stands. Both are
    // checked because QWidget::scroll() moves child widgets along with the contents.
    QCOMPARE(list()->geometry().topLeft(), QPoint(Form1->WordList->Left(), 65));
}

// The editor's text ends with a line break, so the caret can stand on an
// empty line after the last one.
void tst_Dotpick::nameAppendedToTheLastEmptyLine()
{
    typeKey(Qt::Key_End, Qt::ControlModifier);
    // Lines count from 0, so this is the fifth line, one past the last that Lines() counts.
    QCOMPARE(Form1->Editor->CaretPos(), (TPoint{0, 4}));
    typeKey('.');
    doubleClickItem(1);
    // With text on it the line is counted, so there are now five entries.
    QCOMPARE(lines(), OriginalLines + QStringList{u".Top"_s});
    QCOMPARE(Form1->Editor->CaretPos(), (TPoint{4, 4}));
    QCOMPARE(QApplication::focusWidget(), editor());
}

void tst_Dotpick::listKeys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("expectedIndex");

    QTest::newRow("Down") << QList<int>{Qt::Key_Down} << 1;
    // Three Downs from index 0 stop at 2: the selection does not wrap round to the top.
    QTest::newRow("Down past the end") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 2;
    QTest::newRow("Up at the top") << QList<int>{Qt::Key_Up} << 0;
    QTest::newRow("Down then Up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 1;
    QTest::newRow("End") << QList<int>{Qt::Key_End} << 2;
    QTest::newRow("End then Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
    QTest::newRow("t") << QList<int>{'t'} << 1;
    QTest::newRow("T") << QList<int>{'T'} << 1;
    QTest::newRow("l") << QList<int>{'l'} << 2;
    // Caption stands before the selected item, so the search must not be limited to the items
    // after it.
    QTest::newRow("c from the last item") << QList<int>{Qt::Key_End, 'c'} << 0;
    // Enter does not choose an item: the list stays open and the text unchanged, as with Esc. Only
    // the mouse appends a name.
    QTest::newRow("Enter") << QList<int>{Qt::Key_Return} << 0;
    QTest::newRow("Enter after Down") << QList<int>{Qt::Key_Down, Qt::Key_Enter} << 1;
    QTest::newRow("Esc") << QList<int>{Qt::Key_Escape} << 0;
    QTest::newRow("Esc after End") << QList<int>{Qt::Key_End, Qt::Key_Escape} << 2;
}

void tst_Dotpick::listKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, expectedIndex);

    placeCaret(2, -1);
    typeFullStop();
    // Taken with the full stop in place, so that the comparison below catches a key that leaks
    // from the list into the editor.
    const QString text = editor()->toPlainText();
    QCOMPARE(QApplication::focusWidget(), list());

    for (int key : keys)
        typeKey(key);

    QCOMPARE(Form1->WordList->ItemIndex(), expectedIndex);
    QVERIFY(list()->isVisible());
    QCOMPARE(QApplication::focusWidget(), list());
    QCOMPARE(editor()->toPlainText(), text);
    // Esc must not close the window either.
    QVERIFY(Form1->widget()->isVisible());
}

void tst_Dotpick::tabLeavesTheList_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier);
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still set.
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier);
}

// The editor is the only other control, so every Tab key leads back to it;
// the list stays where it is, and no tab goes into the text.
void tst_Dotpick::tabLeavesTheList()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    placeCaret(2, -1);
    typeFullStop();
    // Selects index 1, so that a list reset to its first item on losing the focus would be
    // noticed.
    typeKey(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), list());
    const QString text = editor()->toPlainText();

    typeKey(key, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(QApplication::focusWidget(), editor());
    QVERIFY(list()->isVisible());
    QCOMPARE(Form1->WordList->ItemIndex(), 1);
    QCOMPARE(editor()->toPlainText(), text);
    QCOMPARE(Form1->Editor->CaretPos(), (TPoint{int(OriginalLines.at(2).size()) + 1, 2}));
}

void tst_Dotpick::keyChordsInTheEditor_data()
{
    QTest::addColumn<bool>("listFirst");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("listShown");
    QTest::addColumn<bool>("focusOnList");
    QTest::addColumn<QString>("added");

    // A command key types nothing: the handler does not hear of it and the
    // editor inserts nothing.
    QTest::newRow("Ctrl+full stop") << false << int('.') << int(Qt::ControlModifier) << false << false << QString();
    // Alt counts as a command key like Ctrl, so neither text nor list appears.
    QTest::newRow("Alt+full stop") << false << int('.') << int(Qt::AltModifier) << false << false << QString();
    // The keypad flag only says where the key is, so this full stop works like the one on the main
    // keyboard.
    QTest::newRow("keypad full stop") << false << int('.') << int(Qt::KeypadModifier) << true << true << u"."_s;
    // The editor takes tabs, Shift+Tab's too; Ctrl+Tab moves on to the list.
    QTest::newRow("Shift+Tab") << true << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false << false << u".\t"_s;
    // The focus moves to the list and no tab is typed, so the text gains just the full stop from
    // the setup.
    QTest::newRow("Ctrl+Tab") << true << int(Qt::Key_Tab) << int(Qt::ControlModifier) << true << true << u"."_s;
}

void tst_Dotpick::keyChordsInTheEditor()
{
    QFETCH(bool, listFirst);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, listShown);
    QFETCH(bool, focusOnList);
    QFETCH(QString, added);

    placeCaret(2, -1);
    // Rows that begin with the list shown have typed a full stop already, which is why their
    // `added` text starts with one.
    if (listFirst) {
        typeFullStop();
        clickEditorLineEnd(2);
        QVERIFY(list()->isVisible());
    }
    QCOMPARE(QApplication::focusWidget(), editor());

    typeKey(key, Qt::KeyboardModifiers(modifiers));

    QStringList expected = OriginalLines;
    expected[2] += added;
    QCOMPARE(lines(), expected);
    QCOMPARE(Form1->WordList->Visible(), listShown);
    // The two widget classes are unrelated, so one side is cast to QWidget* to give the
    // conditional a common type.
    QCOMPARE(QApplication::focusWidget(), focusOnList ? static_cast<QWidget*>(list()) : editor());
}

void tst_Dotpick::inputMethodCharacters_data()
{
    QTest::addColumn<bool>("listFirst");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<bool>("listShown");
    QTest::addColumn<QString>("added");

    QTest::newRow("a composed letter hides the list") << true << u"é"_s << false << u".é"_s;
    QTest::newRow("a full stop opens it") << false << u"."_s << true << u"."_s;
    // One commit carries two characters, handled in turn: the full stop opens the list and the
    // letter hides it again. Both must reach the editor, although opening the list moves the
    // focus.
    QTest::newRow("a letter after the full stop hides it again") << false << u".ё"_s << false << u".ё"_s;
}

// What an input method commits reaches the handler as typed characters.
void tst_Dotpick::inputMethodCharacters()
{
    QFETCH(bool, listFirst);
    QFETCH(QString, commit);
    QFETCH(bool, listShown);
    QFETCH(QString, added);

    placeCaret(2, -1);
    if (listFirst) {
        typeFullStop();
        clickEditorLineEnd(2);
        QVERIFY(list()->isVisible());
    }

    // A composing text comes first, as from a real input method. It is not final and must not be
    // added to the line; only the commit that follows counts.
    QInputMethodEvent composing(commit.left(1), {});
    QApplication::sendEvent(editor(), &composing);
    QInputMethodEvent committed;
    committed.setCommitString(commit);
    // Sent to the editor directly and not to the focused widget, unlike the keys of typeKey().
    QApplication::sendEvent(editor(), &committed);

    QStringList expected = OriginalLines;
    expected[2] += added;
    QCOMPARE(lines(), expected);
    QCOMPARE(Form1->WordList->Visible(), listShown);
}

void tst_Dotpick::accessibility()
{
    // The window is a frame named by its caption; the controls are named by
    // what they are, not by their component names.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form1->widget());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), u"Завершение кода"_s);

    QAccessibleInterface* memo = QAccessible::queryAccessibleInterface(editor());
    QVERIFY(memo);
    QCOMPARE(memo->role(), QAccessible::EditableText);
    QCOMPARE(memo->text(QAccessible::Name), u"Текстовое поле"_s);
    // The memo must be a direct child of the window, with no unnamed layer between them for a
    // screen reader to stop at.
    QCOMPARE(memo->parent()->object(), Form1->widget());
    QVERIFY(!memo->state().disabled);
    QCOMPARE(memo->rect(), QRect(editor()->mapToGlobal(QPoint(0, 0)), QSize(449, 185)));
    QAccessibleTextInterface* text = memo->textInterface();
    QVERIFY(text);
    // The accessible text includes the closing line break, so it is compared with the document's
    // form of the lines.
    QCOMPARE(text->text(0, text->characterCount()), documentText(OriginalLines));

    placeCaret(2, -1);
    typeFullStop();
    typeKey(Qt::Key_Down);
    QStringList typed = OriginalLines;
    typed[2] += u'.';
    // The interface obtained before the typing must report the new text, not a copy from when it
    // was queried.
    QCOMPARE(text->text(0, text->characterCount()), documentText(typed));

    QAccessibleInterface* words = QAccessible::queryAccessibleInterface(list());
    QVERIFY(words);
    QCOMPARE(words->role(), QAccessible::List);
    QCOMPARE(words->text(QAccessible::Name), u"Список вариантов"_s);
    QVERIFY(!words->state().invisible);
    QCOMPARE(words->childCount(), 3);
    const QStringList names = {u"Caption"_s, u"Top"_s, u"Left"_s};
    for (int i = 0; i < names.size(); ++i) {
        QAccessibleInterface* item = words->child(i);
        QVERIFY(item);
        QCOMPARE(item->text(QAccessible::Name), names.at(i));
        // Down moved the selection from Caption to Top, so exactly the item at index 1 may be
        // marked.
        QCOMPARE(bool(item->state().selected), i == 1);
    }
}

void tst_Dotpick::accessibleNames_data()
{
    AccessibleNames::addColumns();
    QTest::newRow("Form1") << u"Form1"_s << QAccessible::Window << u"Завершение кода"_s;
    QTest::newRow("Editor") << u"Editor"_s << QAccessible::EditableText << u"Текстовое поле"_s;
    QTest::newRow("WordList") << u"WordList"_s << QAccessible::List << u"Список вариантов"_s;
}

void tst_Dotpick::accessibleNames()
{
    // The list is made in code and has no component name.
    AccessibleNames::verifyRow(Form1, {{u"WordList"_s, Form1->WordList}});
}

// Supplies main(); the moc output below belongs in this file because the Q_OBJECT class is defined
// here.
QTEST_MAIN(tst_Dotpick)
#include "tst_dotpick.moc"
