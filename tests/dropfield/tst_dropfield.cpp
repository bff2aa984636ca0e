#include "Unit1.h"

#include "support/AccessibleNames.h"
#include "support/ProgramFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QStringList StoredItems = {u"А"_s, u"это"_s, u"строки"_s, u"в"_s, u"свойстве"_s, u"Items."_s};
const QString StoredText = u"Это свойство Text."_s;

// A handler for the combo box's key presses, bound in code as a form
// would bind it: it records each character, turns "x" into "с" and drops
// "#".
class KeyWatcher : public QObject {
public:
    QString seen;
    int changes = 0;

    void KeyPress(TObject* /*Sender*/, QChar& Key)
    {
        seen += Key;
        if (Key == u'x')
            Key = u'с';
        else if (Key == u'#')
            Key = QChar();
    }
    void Change(TObject* /*Sender*/) { ++changes; }
};

} // namespace

class tst_Dropfield : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAsDesigned();
    void completion_data();
    void completion();
    void backspaceAndDeleteDoNotComplete_data();
    void backspaceAndDeleteDoNotComplete();
    void undoStepsBackThroughEveryEdit_data();
    void undoStepsBackThroughEveryEdit();
    void selectedItemIsTheOneTheTextShows_data();
    void selectedItemIsTheOneTheTextShows();
    void keyPressHandlerSeesAndChangesEachCharacter();
    void inputMethodCommitCompletes_data();
    void inputMethodCommitCompletes();
    void listOpensBelowTheFieldWithEveryItem();
    void listChoosesAnItem_data();
    void listChoosesAnItem();
    void typingWhileTheListIsOpenEditsTheField_data();
    void typingWhileTheListIsOpenEditsTheField();
    void escapeClosesTheListWithoutChoosing_data();
    void escapeClosesTheListWithoutChoosing();
    void enterDoesNotAddTheText();
    void accessibility();
    void accessibleNames_data();
    void accessibleNames();

private:
    static QComboBox* combo();
    static QLineEdit* edit();
    static QAbstractItemView* listView();
    static void type(const QString& text);
    static void setField(const QString& text, int selectionStart, int selectionLength);
    static void openListByKeyboard();
    static QRect arrowButton();
    static void clickItem(int row);
    static QList<int> selectedForAssistiveTechnology();

    ProgramFixture<TForm1> m_program{Form1};
};

QComboBox* tst_Dropfield::combo()
{
    return qobject_cast<QComboBox*>(Form1->ComboBox1->widget());
}

QLineEdit* tst_Dropfield::edit()
{
    return combo()->lineEdit();
}

QAbstractItemView* tst_Dropfield::listView()
{
    return combo()->view();
}

// Each character arrives as a keyboard delivers it: a key event at the
// widget with the focus, carrying the character as its text, with Shift for
// a capital. "\b" is Backspace, "\x7F" Delete, "←" the left arrow, and
// another control character is Ctrl with its letter ("\x16" Ctrl+V pastes,
// "\x1A" Ctrl+Z undoes).
void tst_Dropfield::type(const QString& text)
{
    for (QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        if (c == u'\b') {
            QTest::keyClick(focus, Qt::Key_Backspace);
        } else if (c == u'\x7F') {
            QTest::keyClick(focus, Qt::Key_Delete);
        } else if (c == u'←') {
            QTest::keyClick(focus, Qt::Key_Left);
        } else if (c.unicode() < 0x20) {
            QTest::keyClick(focus, Qt::Key(Qt::Key_A + c.unicode() - 1), Qt::ControlModifier);
        } else {
            const QChar upper = c.toUpper();
            const Qt::Key key = upper.unicode() < 0x80 ? Qt::Key(upper.unicode()) : Qt::Key_unknown;
            const Qt::KeyboardModifiers shift = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
            QTest::sendKeyEvent(QTest::Click, focus, key, QString(c), shift);
        }
    }
}

// The field as a user leaves it: the text, with the caret at the end of the
// selection (or at selectionStart when nothing is selected).
void tst_Dropfield::setField(const QString& text, int selectionStart, int selectionLength)
{
    Form1->ComboBox1->SetText(text);
    if (selectionLength > 0)
        edit()->setSelection(selectionStart, selectionLength);
    else
        edit()->setCursorPosition(selectionStart);
}

void tst_Dropfield::openListByKeyboard()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    QVERIFY(listView()->isVisible());
}

QRect tst_Dropfield::arrowButton()
{
    QStyleOptionComboBox option;
    option.initFrom(combo());
    option.editable = true;
    return combo()->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo());
}

void tst_Dropfield::clickItem(int row)
{
    const QRect item = listView()->visualRect(listView()->model()->index(row, 0));
    QTest::mouseMove(listView()->viewport(), item.center());
    QTest::mouseClick(listView()->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
}

// The rows of the list that assistive technology is told are selected.
QList<int> tst_Dropfield::selectedForAssistiveTechnology()
{
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(combo());
    QAccessibleInterface* list = nullptr;
    for (int i = 0; i < box->childCount() && !list; ++i) {
        if (box->child(i)->role() == QAccessible::List)
            list = box->child(i);
    }
    QList<int> selected;
    for (int row = 0; list && row < list->childCount(); ++row) {
        if (list->child(row)->state().selected)
            selected.append(row);
    }
    return selected;
}

void tst_Dropfield::initTestCase()
{
    m_program.start();
}

void tst_Dropfield::init()
{
    m_program.open();
}

void tst_Dropfield::cleanup()
{
    m_program.close();
}

void tst_Dropfield::formAsDesigned()
{
    QWidget* window = Form1->widget();
    QCOMPARE(window->windowTitle(), u"Компонент TComboBox"_s);
    QCOMPARE(window->pos(), QPoint(0, 0));
    QCOMPARE(Form1->Width(), 278);
    QCOMPARE(Form1->Height(), 184);
    QCOMPARE(window->size(), QSize(270, 150));
    // A resizable frame, and the classic look.
    QVERIFY(window->maximumSize().width() > 270);
    QVERIFY(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(QApplication::style()->name().toLower(), u"windows"_s);

    TComboBox* box = Form1->ComboBox1;
    QVERIFY(box);
    QCOMPARE(combo()->geometry(), QRect(8, 8, 161, 21));
    QCOMPARE(box->Font()->Name(), u"Tahoma"_s);
    QCOMPARE(combo()->font().pixelSize(), 11);
    QVERIFY(combo()->isEditable());
    QCOMPARE(box->Items()->ToStringList(), StoredItems);
    QCOMPARE(combo()->count(), 6);
    // The stored text is only text: no item is selected.
    QCOMPARE(box->Text(), StoredText);
    QCOMPARE(edit()->text(), StoredText);
    QCOMPARE(box->ItemIndex(), -1);
    QCOMPARE(combo()->currentIndex(), -1);
    QCOMPARE(box->ItemHeight(), 13);
    QCOMPARE(box->DropDownCount(), 8);
    QCOMPARE(box->TabOrder(), 0);
    QCOMPARE(QApplication::focusWidget(), combo());
}

void tst_Dropfield::completion_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("selectedAfter");
    QTest::addColumn<int>("itemIndex");

    QTest::newRow("first of two items") << u""_s << 0 << 0 << u"с"_s << u"строки"_s << u"троки"_s << 2;
    QTest::newRow("prefix kept as typed") << u""_s << 0 << 0 << u"С"_s << u"Строки"_s << u"троки"_s << 2;
    QTest::newRow("typing on over the completion") << u""_s << 0 << 0 << u"св"_s << u"свойстве"_s << u"ойстве"_s << 4;
    QTest::newRow("mixed case") << u""_s << 0 << 0 << u"ЭТ"_s << u"ЭТо"_s << u"о"_s << 1;
    QTest::newRow("the whole item typed") << u""_s << 0 << 0 << u"в"_s << u"в"_s << u""_s << 3;
    QTest::newRow("Latin letter beside a Cyrillic item") << u""_s << 0 << 0 << u"a"_s << u"a"_s << u""_s << -1;
    QTest::newRow("no item begins with it") << u""_s << 0 << 0 << u"сы"_s << u"сы"_s << u""_s << -1;
    QTest::newRow("stored text typed on") << StoredText << 18 << 0 << u"!"_s << StoredText + u'!' << u""_s << -1;
    QTest::newRow("whole text is the prefix") << u"э"_s << 1 << 0 << u"т"_s << u"это"_s << u"о"_s << 1;
    QTest::newRow("selection replaced") << StoredText << 0 << 18 << u"i"_s << u"items."_s << u"tems."_s << 5;
    QTest::newRow("text before the selection") << StoredText << 4 << 14 << u"в"_s << u"Это в"_s << u""_s << -1;
    // A character typed before the end goes in where it is typed, as in any
    // text field, and nothing completes.
    QTest::newRow("caret at the start") << u"э"_s << 0 << 0 << u"т"_s << u"тэ"_s << u""_s << -1;
    QTest::newRow("caret in the middle") << u"сроки"_s << 1 << 0 << u"т"_s << u"строки"_s << u""_s << 2;
    QTest::newRow("selection at the start replaced")
        << StoredText << 0 << 3 << u"В"_s << u"В свойство Text."_s << u""_s << -1;
    QTest::newRow("text after the selection kept") << u"сxyz"_s << 1 << 1 << u"т"_s << u"стyz"_s << u""_s << -1;
}

void tst_Dropfield::completion()
{
    QFETCH(QString, before);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(QString, selectedAfter);
    QFETCH(int, itemIndex);

    setField(before, selectionStart, selectionLength);
    type(typed);

    QCOMPARE(Form1->ComboBox1->Text(), after);
    QCOMPARE(edit()->selectedText(), selectedAfter);
    if (!selectedAfter.isEmpty())
        QCOMPARE(edit()->selectionStart(), int(after.size() - selectedAfter.size()));
    QCOMPARE(Form1->ComboBox1->ItemIndex(), itemIndex);
    QCOMPARE(Form1->ComboBox1->Items()->ToStringList(), StoredItems);
}

void tst_Dropfield::backspaceAndDeleteDoNotComplete_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");

    // "\b" is Backspace and "\x7F" Delete.
    QTest::newRow("Backspace removes the completed rest") << u"с\b"_s << u"с"_s;
    QTest::newRow("Backspace then one character") << u"св\b\b"_s << u"с"_s;
    QTest::newRow("Backspace to the empty field") << u"с\b\b"_s << u""_s;
    QTest::newRow("Delete removes the completed rest") << u"с\x7F"_s << u"с"_s;
    QTest::newRow("typing after Backspace completes again") << u"с\b\bэ"_s << u"это"_s;
}

void tst_Dropfield::backspaceAndDeleteDoNotComplete()
{
    QFETCH(QString, typed);
    QFETCH(QString, after);

    setField(QString(), 0, 0);
    type(typed);
    QCOMPARE(Form1->ComboBox1->Text(), after);
    QCOMPARE(edit()->cursorPosition(), int(after.size()));
}

void tst_Dropfield::undoStepsBackThroughEveryEdit_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("undone");

    // Each step comes after "!" typed on the stored text and the whole text
    // selected; undoing steps back through what the step did, the "!" and
    // down to the stored text.
    const QString typedOn = StoredText + u'!';
    QTest::newRow("completion") << u"с"_s << u"строки"_s << QStringList{typedOn, StoredText};
    QTest::newRow("completion in capitals") << u"СТ"_s << u"СТроки"_s << QStringList{u"Строки"_s, typedOn, StoredText};
    QTest::newRow("completion typed on") << u"ст"_s << u"строки"_s << QStringList{u"строки"_s, typedOn, StoredText};
    QTest::newRow("item chosen with Down") << u"с, Down"_s << u"в"_s << QStringList{u"строки"_s, typedOn, StoredText};
    QTest::newRow("item chosen with Enter in the list")
        << u"с, list Enter"_s << u"в"_s << QStringList{u"строки"_s, typedOn, StoredText};
    QTest::newRow("item clicked in the list")
        << u"с, list click"_s << u"в"_s << QStringList{u"строки"_s, typedOn, StoredText};
    QTest::newRow("paste") << u"\x16"_s << u"пп"_s << QStringList{typedOn, StoredText};
}

// Ctrl+Z steps back through every change of the text, completion and
// choosing an item included, and redoing them all comes back to where the
// user was, with the item selected again.
void tst_Dropfield::undoStepsBackThroughEveryEdit()
{
    QFETCH(QString, step);
    QFETCH(QString, after);
    QFETCH(QStringList, undone);

    QApplication::clipboard()->setText(u"пп"_s);
    setField(StoredText, int(StoredText.size()), 0);
    type(u"!\x01"_s);
    const QStringList parts = step.split(u", "_s);
    type(parts.at(0));
    if (parts.value(1) == u"Down") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    } else if (parts.value(1) == u"list Enter") {
        openListByKeyboard();
        QTest::keyClick(listView(), Qt::Key_Down);
        QTest::keyClick(listView(), Qt::Key_Return);
    } else if (parts.value(1) == u"list click") {
        openListByKeyboard();
        clickItem(3);
    }
    QTRY_VERIFY(!listView()->isVisible());
    QCOMPARE(Form1->ComboBox1->Text(), after);
    const int item = Form1->ComboBox1->ItemIndex();

    for (const QString& text : undone) {
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::Undo);
        QCOMPARE(Form1->ComboBox1->Text(), text);
    }
    QVERIFY(!edit()->isUndoAvailable());
    QCOMPARE(Form1->ComboBox1->ItemIndex(), -1);
    // Qt groups what one redo brings back as it likes; redoing all of it
    // must come back to the end.
    for (int i = 0; i < 10 && edit()->isRedoAvailable(); ++i)
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::Redo);
    QCOMPARE(Form1->ComboBox1->Text(), after);
    QCOMPARE(Form1->ComboBox1->ItemIndex(), item);
}

void tst_Dropfield::selectedItemIsTheOneTheTextShows_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("itemIndex");
    QTest::addColumn<bool>("wheel");
    QTest::addColumn<QString>("next");

    // From an empty field; Down, or the wheel turned down, then chooses the
    // item after the selected one, or the first when none is.
    QTest::newRow("completed") << u"с"_s << 2 << false << u"в"_s;
    QTest::newRow("Backspace to the empty field") << u"с\b\b"_s << -1 << false << u"А"_s;
    QTest::newRow("Backspace over the completed rest") << u"с\b"_s << -1 << false << u"А"_s;
    QTest::newRow("Backspace over the completed rest, wheel") << u"с\b"_s << -1 << true << u"А"_s;
    QTest::newRow("typed on past every item") << u"свх"_s << -1 << false << u"А"_s;
    QTest::newRow("Backspace undone") << u"с\b\x1A"_s << 2 << false << u"в"_s;
    QTest::newRow("an item's text pasted") << u"\x16"_s << 1 << false << u"строки"_s;
    QTest::newRow("an item's text in other letters") << u"ЭТО"_s << 1 << true << u"строки"_s;
}

// The selected item is the one the field shows, whatever edit made the
// text; the arrows and the wheel step from it.
void tst_Dropfield::selectedItemIsTheOneTheTextShows()
{
    QFETCH(QString, typed);
    QFETCH(int, itemIndex);
    QFETCH(bool, wheel);
    QFETCH(QString, next);

    QApplication::clipboard()->setText(u"это"_s);
    setField(QString(), 0, 0);
    type(typed);
    QCOMPARE(Form1->ComboBox1->ItemIndex(), itemIndex);
    QCOMPARE(selectedForAssistiveTechnology(), itemIndex < 0 ? QList<int>() : QList<int>{itemIndex});
    if (wheel) {
        // The field passes the wheel on to the combo box.
        const QPointF at = QRectF(combo()->rect()).center();
        QWheelEvent down(
            at, combo()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo(), &down);
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    }
    QCOMPARE(Form1->ComboBox1->Text(), next);
    QCOMPARE(Form1->ComboBox1->ItemIndex(), int(StoredItems.indexOf(next)));
}

void tst_Dropfield::keyPressHandlerSeesAndChangesEachCharacter()
{
    KeyWatcher watcher;
    setField(QString(), 0, 0);
    Form1->ComboBox1->SetOnKeyPress(TKeyPressEvent(&watcher, &KeyWatcher::KeyPress));
    Form1->ComboBox1->SetOnChange(TNotifyEvent(&watcher, &KeyWatcher::Change));

    // The changed character is the one completed; a dropped one is gone.
    type(u"#x"_s);
    QCOMPARE(watcher.seen, u"#x"_s);
    QCOMPARE(Form1->ComboBox1->Text(), u"строки"_s);
    QCOMPARE(edit()->selectedText(), u"троки"_s);
    QCOMPARE(watcher.changes, 1);
}

void tst_Dropfield::inputMethodCommitCompletes_data()
{
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("selectedAfter");
    QTest::addColumn<int>("itemIndex");

    QTest::newRow("one letter") << u"с"_s << u"строки"_s << u"троки"_s << 2;
    QTest::newRow("two letters complete in turn") << u"ст"_s << u"строки"_s << u"роки"_s << 2;
    QTest::newRow("changed and dropped by the handler") << u"#x"_s << u"строки"_s << u"троки"_s << 2;
    QTest::newRow("no item begins with it") << u"сы"_s << u"сы"_s << u""_s << -1;
}

// What an input method commits (a dead key, a compose sequence, a candidate
// list) is typed character by character, through the handler, and completes
// as typed keys do.
void tst_Dropfield::inputMethodCommitCompletes()
{
    QFETCH(QString, commit);
    QFETCH(QString, after);
    QFETCH(QString, selectedAfter);
    QFETCH(int, itemIndex);

    KeyWatcher watcher;
    Form1->ComboBox1->SetOnKeyPress(TKeyPressEvent(&watcher, &KeyWatcher::KeyPress));
    setField(QString(), 0, 0);
    QInputMethodEvent composing(commit.left(1), {});
    QApplication::sendEvent(QApplication::focusWidget(), &composing);
    QInputMethodEvent committed;
    committed.setCommitString(commit);
    QApplication::sendEvent(QApplication::focusWidget(), &committed);

    QCOMPARE(watcher.seen, commit);
    QCOMPARE(Form1->ComboBox1->Text(), after);
    QCOMPARE(edit()->selectedText(), selectedAfter);
    QCOMPARE(Form1->ComboBox1->ItemIndex(), itemIndex);
}

void tst_Dropfield::listOpensBelowTheFieldWithEveryItem()
{
    // The button opens the list; F4 closes and opens it too.
    QTest::mouseClick(combo(), Qt::LeftButton, Qt::NoModifier, arrowButton().center());
    QTRY_VERIFY(listView()->isVisible());
    QTest::keyClick(listView(), Qt::Key_F4);
    QTRY_VERIFY(!listView()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QTRY_VERIFY(listView()->isVisible());

    QWidget* popup = listView()->window();
    // The list hangs from the field's bottom edge, as wide as the combo box.
    QCOMPARE(popup->geometry().topLeft(), combo()->mapToGlobal(combo()->rect().bottomLeft()));
    QCOMPARE(popup->width(), combo()->width());
    QVERIFY(!listView()->verticalScrollBar()->isVisible());
    for (int row = 0; row < StoredItems.size(); ++row) {
        const QModelIndex index = listView()->model()->index(row, 0);
        QCOMPARE(index.data().toString(), StoredItems.at(row));
        QCOMPARE(listView()->visualRect(index).height(), 13);
        QVERIFY(listView()->viewport()->rect().contains(listView()->visualRect(index)));
    }
    // Opening the list selects nothing.
    QCOMPARE(Form1->ComboBox1->ItemIndex(), -1);
    QCOMPARE(Form1->ComboBox1->Text(), StoredText);
}

void tst_Dropfield::listChoosesAnItem_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("row");

    QTest::newRow("mouse") << u"click"_s << 4;
    QTest::newRow("mouse on the first item") << u"click"_s << 0;
    // The button pressed, the mouse dragged onto the item and let go there.
    QTest::newRow("mouse dragged from the button") << u"drag"_s << 4;
    QTest::newRow("keyboard") << u"keyboard"_s << 4;
    QTest::newRow("keyboard on the first item") << u"keyboard"_s << 0;
}

void tst_Dropfield::listChoosesAnItem()
{
    QFETCH(QString, how);
    QFETCH(int, row);

    KeyWatcher watcher;
    Form1->ComboBox1->SetOnChange(TNotifyEvent(&watcher, &KeyWatcher::Change));
    // The field is edited first, so that choosing must rewrite it.
    setField(QString(), 0, 0);
    type(u"ст"_s);
    QCOMPARE(Form1->ComboBox1->ItemIndex(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    const int changesBefore = watcher.changes;

    if (how == u"click") {
        openListByKeyboard();
        clickItem(row);
    } else if (how == u"drag") {
        QTest::mousePress(combo(), Qt::LeftButton, Qt::NoModifier, arrowButton().center());
        QTRY_VERIFY(listView()->isVisible());
        const QPoint item = listView()->visualRect(listView()->model()->index(row, 0)).center();
        QTest::mouseMove(listView()->viewport(), item);
        QTest::mouseRelease(listView()->viewport(), Qt::LeftButton, Qt::NoModifier, item);
    } else {
        openListByKeyboard();
        QTest::keyClick(listView(), Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(listView(), Qt::Key_Down);
        QTest::keyClick(listView(), Qt::Key_Return);
    }

    QTRY_VERIFY(!listView()->isVisible());
    QCOMPARE(Form1->ComboBox1->Text(), StoredItems.at(row));
    QCOMPARE(edit()->selectedText(), StoredItems.at(row));
    QCOMPARE(Form1->ComboBox1->ItemIndex(), row);
    QCOMPARE(watcher.changes, changesBefore + 1);
    QCOMPARE(QApplication::focusWidget(), combo());
}

void tst_Dropfield::typingWhileTheListIsOpenEditsTheField_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("inputMethod");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("highlighted");

    // "before" is typed into the empty field before the list opens.
    QTest::newRow("letters complete") << QString() << u"св"_s << false << u"свойстве"_s << 4;
    QTest::newRow("capitals complete") << QString() << u"СВ"_s << false << u"СВойстве"_s << 4;
    QTest::newRow("Backspace deletes") << QString() << u"св\b"_s << false << u"св"_s << -1;
    QTest::newRow("no item begins with it") << QString() << u"сы"_s << false << u"сы"_s << -1;
    QTest::newRow("the caret moved back") << QString() << u"ы←с"_s << false << u"сы"_s << -1;
    QTest::newRow("input method") << QString() << u"ст"_s << true << u"строки"_s << 2;
    QTest::newRow("the completed rest replaced") << u"с"_s << u"в"_s << false << u"свойстве"_s << 4;
    QTest::newRow("the completed rest replaced, no item") << u"св"_s << u"х"_s << false << u"свх"_s << -1;
}

// With the list open the field still takes what is typed, and the list
// highlights the item the field is completed to; the list stays open.
void tst_Dropfield::typingWhileTheListIsOpenEditsTheField()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(bool, inputMethod);
    QFETCH(QString, after);
    QFETCH(int, highlighted);

    setField(QString(), 0, 0);
    type(before);
    openListByKeyboard();
    if (inputMethod) {
        QInputMethodEvent committed;
        committed.setCommitString(typed);
        QApplication::sendEvent(QApplication::focusWidget(), &committed);
    } else {
        type(typed);
    }

    QCOMPARE(Form1->ComboBox1->Text(), after);
    QCOMPARE(Form1->ComboBox1->ItemIndex(), highlighted);
    QVERIFY(listView()->isVisible());
    const QModelIndexList selected = listView()->selectionModel()->selectedIndexes();
    QCOMPARE(selected.size(), highlighted < 0 ? 0 : 1);
    if (highlighted >= 0)
        QCOMPARE(selected.front().row(), highlighted);
}

void tst_Dropfield::escapeClosesTheListWithoutChoosing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("itemIndex");

    QTest::newRow("no item selected") << QString() << StoredText << -1;
    QTest::newRow("an item selected") << u"с"_s << u"строки"_s << 2;
}

// Esc leaves the text and the selected item as they were, and assistive
// technology is told that item is the selected one again, not the item the
// list highlighted.
void tst_Dropfield::escapeClosesTheListWithoutChoosing()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, itemIndex);

    if (!typed.isEmpty()) {
        setField(QString(), 0, 0);
        type(typed);
    }
    openListByKeyboard();
    QTest::keyClick(listView(), Qt::Key_Down);
    QTest::keyClick(listView(), Qt::Key_Down);
    QTest::keyClick(listView(), Qt::Key_Escape);
    QTRY_VERIFY(!listView()->isVisible());
    QCOMPARE(Form1->ComboBox1->Text(), text);
    QCOMPARE(Form1->ComboBox1->ItemIndex(), itemIndex);
    QCOMPARE(selectedForAssistiveTechnology(), itemIndex < 0 ? QList<int>() : QList<int>{itemIndex});
    QVERIFY(Form1->widget()->isVisible());
}

void tst_Dropfield::enterDoesNotAddTheText()
{
    setField(u"новое"_s, 5, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(Form1->ComboBox1->Items()->ToStringList(), StoredItems);
    QCOMPARE(Form1->ComboBox1->Text(), u"новое"_s);
    QCOMPARE(Form1->ComboBox1->ItemIndex(), -1);
}

void tst_Dropfield::accessibility()
{
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(combo());
    QVERIFY(box);
    QCOMPARE(box->role(), QAccessible::ComboBox);
    QCOMPARE(box->text(QAccessible::Value), StoredText);
    QVERIFY(!box->text(QAccessible::Name).contains(u"ComboBox1"_s));
    // The field, which has the focus for assistive technology, says what
    // kind of control this is.
    QAccessibleInterface* field = box->focusChild();
    QVERIFY(field);
    QCOMPARE(field->role(), QAccessible::EditableText);
    QCOMPARE(field->text(QAccessible::Name), u"Поле со списком"_s);
    QCOMPARE(box->rect(), QRect(combo()->mapToGlobal(QPoint(0, 0)), QSize(161, 21)));

    setField(QString(), 0, 0);
    type(u"св"_s);
    QCOMPARE(box->text(QAccessible::Value), u"свойстве"_s);
    QAccessibleInterface* list = nullptr;
    for (int i = 0; i < box->childCount() && !list; ++i) {
        if (box->child(i)->role() == QAccessible::List)
            list = box->child(i);
    }
    QVERIFY(list);
    QCOMPARE(list->childCount(), int(StoredItems.size()));
    for (int row = 0; row < StoredItems.size(); ++row) {
        QAccessibleInterface* item = list->child(row);
        QVERIFY(item);
        QCOMPARE(item->text(QAccessible::Name), StoredItems.at(row));
        QCOMPARE(bool(item->state().selected), row == 4);
    }
}

void tst_Dropfield::accessibleNames_data()
{
    AccessibleNames::addColumns();
    QTest::newRow("Form1") << u"Form1"_s << QAccessible::Window << u"Компонент TComboBox"_s;
    // Qt names an editable combo box on Linux by its text.
    QTest::newRow("ComboBox1") << u"ComboBox1"_s << QAccessible::ComboBox << StoredText;
}

void tst_Dropfield::accessibleNames()
{
    AccessibleNames::verifyRow(Form1);
}

QTEST_MAIN(tst_Dropfield)
#include "tst_dropfield.moc"
