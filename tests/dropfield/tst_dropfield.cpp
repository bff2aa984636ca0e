#include "Unit1.h"

#include "support/AccessibleNames.h"
#include "support/ErrorBoxWatch.h"
#include "support/ShowForm.h"

#include <QAccessible>
#include <QApplication>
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
    void keyPressHandlerSeesAndChangesEachCharacter();
    void inputMethodCommitCompletes_data();
    void inputMethodCommitCompletes();
    void listOpensBelowTheFieldWithEveryItem();
    void listChoosesAnItem_data();
    void listChoosesAnItem();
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

    ErrorBoxWatch m_errorBoxWatch;
    QStringList m_errorBoxes;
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

void tst_Dropfield::initTestCase()
{
    Application->Initialize();
    // An error box would stop the run; it is closed and its text fails the
    // test instead.
    m_errorBoxWatch.start(&m_errorBoxes, 100);
}

void tst_Dropfield::init()
{
    Application->CreateForm<TForm1>(Form1);
    QVERIFY(Form1);
    QVERIFY(showActive(Form1));
}

void tst_Dropfield::cleanup()
{
    delete Form1;
    Form1 = nullptr;
    const QStringList errors = std::exchange(m_errorBoxes, {});
    QVERIFY2(errors.isEmpty(), qPrintable(u"error box: "_s + errors.join(u"; "_s)));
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
    QStyleOptionComboBox option;
    option.initFrom(combo());
    option.editable = true;
    const QRect button
        = combo()->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo());
    QTest::mouseClick(combo(), Qt::LeftButton, Qt::NoModifier, button.center());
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
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<int>("row");

    QTest::newRow("mouse") << true << 4;
    QTest::newRow("mouse on the first item") << true << 0;
    QTest::newRow("keyboard") << false << 4;
    QTest::newRow("keyboard on the first item") << false << 0;
}

void tst_Dropfield::listChoosesAnItem()
{
    QFETCH(bool, byMouse);
    QFETCH(int, row);

    KeyWatcher watcher;
    Form1->ComboBox1->SetOnChange(TNotifyEvent(&watcher, &KeyWatcher::Change));
    // The field is edited first, so that choosing must rewrite it.
    setField(QString(), 0, 0);
    type(u"ст"_s);
    QCOMPARE(Form1->ComboBox1->ItemIndex(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    const int changesBefore = watcher.changes;

    openListByKeyboard();
    if (byMouse) {
        const QRect item = listView()->visualRect(listView()->model()->index(row, 0));
        QTest::mouseMove(listView()->viewport(), item.center());
        QTest::mouseClick(listView()->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    } else {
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

void tst_Dropfield::escapeClosesTheListWithoutChoosing()
{
    openListByKeyboard();
    QTest::keyClick(listView(), Qt::Key_Down);
    QTest::keyClick(listView(), Qt::Key_Down);
    QTest::keyClick(listView(), Qt::Key_Escape);
    QTRY_VERIFY(!listView()->isVisible());
    QCOMPARE(Form1->ComboBox1->Text(), StoredText);
    QCOMPARE(Form1->ComboBox1->ItemIndex(), -1);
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
