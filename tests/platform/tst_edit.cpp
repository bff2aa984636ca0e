#include "ControlFixture.h"

#include "controls/TButton.h"
#include "controls/TComboBox.h"
#include "controls/TEdit.h"
#include "core/Secrets.h"
#include "forms/FormReader.h"

#include <QtTest>

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>

#include <array>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// An edit's changes and height, and a masked edit, which shows, copies,
// tells and keeps nothing of its text.
class tst_Edit : public QObject {
    Q_OBJECT
private slots:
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

namespace {

// Records the text an edit holds each time its OnChange runs.
class ChangeLog : public QObject {
public:
    // Records `control`'s Text each time its OnChange runs.
    explicit ChangeLog(TControl* control)
        : m_control(control)
    {
        control->setProperty("OnChange", QVariant::fromValue(TNotifyEvent(this, &ChangeLog::Change)));
    }
    void Change(TObject* /*Sender*/) { texts.append(m_control->property("Text").toString()); }

    QStringList texts;

private:
    TControl* m_control;
};

} // namespace

void tst_Edit::textChangeFollowsEveryCause_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QStringList>("seen");

    for (const QString& className : {u"TEdit"_s, u"TComboBox"_s}) {
        const bool masked = className == u"TEdit";
        const QByteArray kind = className.toLatin1() + ": ";
        QTest::newRow(kind + "typing") << className << masked << u"typing"_s << QStringList{u"abcq"_s};
        QTest::newRow(kind + "Backspace") << className << masked << u"Backspace"_s << QStringList{u"ab"_s};
        QTest::newRow(kind + "Delete") << className << masked << u"Delete"_s << QStringList{u"bc"_s};
        QTest::newRow(kind + "paste") << className << masked << u"paste"_s << QStringList{u"abcпп"_s};
        QTest::newRow(kind + "cut") << className << false << u"cut"_s << QStringList{QString()};
        QTest::newRow(kind + "undo") << className << false << u"undo"_s << QStringList{u"abcq"_s, u"abc"_s};
        QTest::newRow(kind + "code") << className << masked << u"code"_s << QStringList{u"new"_s};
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
void tst_Edit::textChangeFollowsEveryCause()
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
    control->setProperty("Text", u"abc"_s);
    ChangeLog log(control);
    form.Show();
    control->SetFocus();
    QWidget* w = control->widget();
    QTest::keyClick(w, Qt::Key_End);

    if (cause == u"typing" || cause == u"completion") {
        QTest::keyClick(w, cause == u"typing" ? 'q' : 'x');
    } else if (cause == u"Backspace") {
        QTest::keyClick(w, Qt::Key_Backspace);
    } else if (cause == u"Delete") {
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
        control->setProperty("Text", cause == u"same" ? u"abc"_s : u"new"_s);
    }
    QCOMPARE(log.texts, seen);
}

void tst_Edit::maskedTextCannotBeCopied()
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

    QApplication::clipboard()->setText(u"before"_s);
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"before"_s);
    // Cut removes the masked text without copying it.
    QTest::keyClick(line, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"before"_s);
    QCOMPARE(edit->Text(), QString());
    edit->SetText(u"secret"_s);

    edit->SetPasswordChar(QChar());
    QCOMPARE(line->displayText(), u"secret"_s);
}

namespace {

// A masked edit of the same size as every other, on `form`.
TEdit* placeMasked(TForm& form, int top)
{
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
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(
            QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

} // namespace

void tst_Edit::maskedCharacterShowsAsOneMask_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("how");
    // A text of letters that shows the same.
    QTest::addColumn<QString>("lookalike");

    QTest::newRow("an emoji") << u"😀"_s << u"code"_s << u"a"_s;
    QTest::newRow("an emoji between letters") << u"д😀b"_s << u"code"_s << u"abc"_s;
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
void tst_Edit::maskedCharacterShowsAsOneMask()
{
    QFETCH(QString, text);
    QFETCH(QString, how);
    QFETCH(QString, lookalike);
    TForm form(nullptr);
    TEdit* edit = placeMasked(form, 8);
    TEdit* letters = placeMasked(form, 40);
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
    QCOMPARE(edit->Text(), text);
    letters->SetText(lookalike);
    // Neither shows a caret.
    button->SetFocus();

    const QImage shown = edit->widget()->grab().toImage();
    QCOMPARE(shown, letters->widget()->grab().toImage());
    letters->SetText(lookalike + u'x');
    QVERIFY(shown != letters->widget()->grab().toImage());
}

void tst_Edit::maskedCaretMovesOverWholeCharacters_data()
{
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("selected");

    // The edit holds "a😀b": the emoji is units 1 and 2.
    const auto keys = [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> clicks) {
        QTestEventList list;
        for (const auto& [key, modifiers] : clicks)
            list.addKeyClick(key, modifiers);
        return list;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("Right steps over it") << keys({{Qt::Key_Home, none}, {Qt::Key_Right, none}, {Qt::Key_Right, none}})
                                         << u"a😀b"_s << 3 << QString();
    QTest::newRow("Left steps over it") << keys({{Qt::Key_End, none}, {Qt::Key_Left, none}, {Qt::Key_Left, none}})
                                        << u"a😀b"_s << 1 << QString();
    QTest::newRow("Shift+Right selects it whole")
        << keys({{Qt::Key_Home, none}, {Qt::Key_Right, none}, {Qt::Key_Right, Qt::ShiftModifier}}) << u"a😀b"_s << 3
        << u"😀"_s;
    QTest::newRow("Shift+Left selects it whole")
        << keys({{Qt::Key_End, none}, {Qt::Key_Left, none}, {Qt::Key_Left, Qt::ShiftModifier}}) << u"a😀b"_s << 1
        << u"😀"_s;
    QTest::newRow("Delete takes it whole")
        << keys({{Qt::Key_Home, none}, {Qt::Key_Right, none}, {Qt::Key_Delete, none}}) << u"ab"_s << 1 << QString();
    QTest::newRow("Backspace takes it whole")
        << keys({{Qt::Key_End, none}, {Qt::Key_Left, none}, {Qt::Key_Backspace, none}}) << u"ab"_s << 1 << QString();
    QTest::newRow("a letter typed after it leaves it whole")
        << keys({{Qt::Key_Home, none}, {Qt::Key_Right, none}, {Qt::Key_Right, none}, {Qt::Key_X, none}}) << u"a😀xb"_s
        << 4 << QString();
}

// Qt stops its caret between the two halves of an emoji in a masked
// field, where a typed character or Delete would break the emoji apart.
void tst_Edit::maskedCaretMovesOverWholeCharacters()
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
    keys.simulate(line);
    QCOMPARE(edit->Text(), text);
    QCOMPARE(line->cursorPosition(), caret);
    QCOMPARE(line->selectedText(), selected);
}

// Wherever a click lands, the caret stands between whole characters; a
// double click selects the masked text, which is one word.
void tst_Edit::maskedClickLandsBetweenCharacters()
{
    TForm form(nullptr);
    TEdit* edit = placeMasked(form, 8);
    edit->SetText(u"😀a😀"_s);
    QVERIFY(showActive(&form));
    edit->SetFocus();
    auto* line = static_cast<QLineEdit*>(edit->widget());
    QSet<int> reached;
    for (int x = 0; x < line->width(); ++x) {
        QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(x, line->height() / 2));
        reached.insert(line->cursorPosition());
    }
    QCOMPARE(reached, (QSet<int>{0, 2, 3, 5}));

    QTest::mouseDClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(5, line->height() / 2));
    QCOMPARE(line->selectedText(), edit->Text());
}

// A masked field tells assistive technology its masks and their places, and
// nothing of its text: not its characters nor how many UTF-16 units they
// take. What it is asked to do it does in the real text.
void tst_Edit::maskedEditTellsAssistiveTechnologyOnlyMasks()
{
    TForm form(nullptr);
    TEdit* edit = placeMasked(form, 8);
    QVERIFY(showActive(&form));
    edit->SetFocus();
    edit->SetText(u"я😀zx"_s);
    auto* line = static_cast<QLineEdit*>(edit->widget());
    line->setSelection(1, 2);

    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(line);
    QVERIFY(field);
    QCOMPARE(field->role(), QAccessible::EditableText);
    QVERIFY(field->state().passwordEdit);
    QCOMPARE(field->text(QAccessible::Value), u"@@@@"_s);
    QAccessibleTextInterface* text = field->textInterface();
    QVERIFY(text);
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
    QCOMPARE(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end), u"@@@@"_s);
    QCOMPARE(std::pair(start, end), std::pair(0, 4));
    QCOMPARE(text->textAfterOffset(3, QAccessible::CharBoundary, &start, &end), QString());
    QCOMPARE(text->textBeforeOffset(3, QAccessible::CharBoundary, &start, &end), u"@"_s);
    QCOMPARE(std::pair(start, end), std::pair(2, 3));
    // The masks lie side by side where they show, each as wide as the others.
    QRect previous;
    for (int i = 0; i < 4; ++i) {
        const QRect r = text->characterRect(i);
        QVERIFY(!r.isEmpty());
        if (i > 0) {
            QCOMPARE(r.left(), previous.right() + 1);
            QCOMPARE(r.size(), previous.size());
        }
        QCOMPARE(text->offsetAtPoint(r.topLeft() + QPoint(1, r.height() / 2)), i);
        previous = r;
    }
    QVERIFY(QRect(line->mapToGlobal(QPoint(0, 0)), line->size()).contains(previous));

    // Positions in the masks are characters of the text.
    text->setCursorPosition(2);
    QCOMPARE(line->cursorPosition(), 3);
    text->setSelection(0, 0, 2);
    QCOMPARE(line->selectedText(), u"я😀"_s);
    QAccessibleEditableTextInterface* editable = field->editableTextInterface();
    QVERIFY(editable);
    editable->deleteText(1, 2);
    QCOMPARE(edit->Text(), u"яzx"_s);
    editable->insertText(1, u"🎉"_s);
    QCOMPARE(edit->Text(), u"я🎉zx"_s);
    editable->replaceText(2, 4, u"q"_s);
    QCOMPARE(edit->Text(), u"я🎉q"_s);
    QCOMPARE(text->text(0, text->characterCount()), u"@@@"_s);

    // Unmasked, the field shows its text and tells it; masked again, it does
    // not.
    edit->SetPasswordChar(QChar());
    field = QAccessible::queryAccessibleInterface(line);
    QVERIFY(!field->state().passwordEdit);
    QCOMPARE(field->textInterface()->text(0, 4), u"я🎉q"_s);
    edit->SetPasswordChar(u'*');
    field = QAccessible::queryAccessibleInterface(line);
    QVERIFY(field->state().passwordEdit);
    QCOMPARE(field->text(QAccessible::Value), u"***"_s);
    QCOMPARE(field->textInterface()->text(0, 3), u"***"_s);
}

void tst_Edit::maskedFieldKeepsTheProcessMemoryPrivate()
{
    TForm form(nullptr);
    placeMasked(form, 8);
    QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
}

namespace {

// The characters of a secret, made one at a time so that the secret itself
// lies nowhere in memory but where the code under test puts it: Cyrillic
// letters in an order no text has.
constexpr int SecretLength = 48;
char16_t secretCharacter(int i)
{
    return char16_t(0x0410 + (i * 13 + 5) % SecretLength);
}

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
    static char maps[1 << 20];
    constexpr qsizetype step = 1 << 19;
    static char16_t chunk[step + SecretLength];
    const int mapsFile = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (mapsFile < 0 || memory < 0)
        return -1;
    size_t length = 0;
    for (ssize_t n; (n = ::read(mapsFile, maps + length, sizeof maps - 1 - length)) > 0;)
        length += size_t(n);
    ::close(mapsFile);
    maps[length] = '\0';

    int found = 0;
    const auto scan = [&](unsigned long long start, unsigned long long end) {
        const auto own = reinterpret_cast<unsigned long long>(chunk);
        for (unsigned long long at = start; at < end; at += 2 * step) {
            const size_t wanted = size_t(std::min<unsigned long long>(sizeof chunk, end - at));
            if (at < own + sizeof chunk && own < at + wanted)
                continue;
            const ssize_t read = ::pread(memory, chunk, wanted, off_t(at));
            const qsizetype count = read / 2;
            for (qsizetype k = 0; k + run <= count && k < step; ++k) {
                const int index = secretIndex(chunk[k]);
                // A copy starts where the letter before is not the secret's.
                if (index < 0 || (k > 0 && index > 0 && chunk[k - 1] == secretCharacter(index - 1)))
                    continue;
                int matched = 1;
                while (index + matched < SecretLength && k + matched < count
                    && chunk[k + matched] == secretCharacter(index + matched))
                    ++matched;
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
        const int fields = std::sscanf(line, "%llx-%llx %4s %*s %*s %*s %1s", &start, &end, permissions, path);
        if (fields >= 3 && permissions[0] == 'r' && permissions[1] == 'w' && path[0] != '/'
            && end - start <= (1ull << 29))
            scan(start, end);
        const char* next = std::strchr(line, '\n');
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
void tst_Edit::maskedFieldLeavesNoCopyOfWhatItReplaced()
{
    TForm form(nullptr);
    TEdit* edit = placeMasked(form, 8);
    QVERIFY(showActive(&form));
    edit->SetFocus();
    for (int i = 0; i < SecretLength / 2; ++i)
        QTest::sendKeyEvent(
            QTest::Click, edit->widget(), Qt::Key_unknown, QString(QChar(secretCharacter(i))), Qt::NoModifier);
    // Filled in place: grown a character at a time it would leave copies.
    QString committed(SecretLength / 2, Qt::Uninitialized);
    for (int i = 0; i < committed.size(); ++i)
        committed[i] = QChar(secretCharacter(SecretLength / 2 + i));
    {
        QInputMethodEvent commit;
        commit.setCommitString(committed);
        QApplication::sendEvent(edit->widget(), &commit);
    }
    Platform::WipeText(committed);
    QCOMPARE(edit->Text().size(), SecretLength);
    // The field wipes what it replaced once Qt is through with it; other
    // posted events, a repaint among them, would allocate and might cover a
    // copy left behind.
    QCoreApplication::sendPostedEvents(edit->widget(), QEvent::MetaCall);
    // The field's own text.
    QCOMPARE(secretRunsInMemory(8), 1);

    edit->SetText(u"другой"_s);
    QCoreApplication::sendPostedEvents(edit->widget(), QEvent::MetaCall);
    QCOMPARE(secretRunsInMemory(8), 0);
}

void tst_Edit::editHeightFollowsTheFontUnlessAutoSizeIsOff()
{
    TForm form(nullptr);
    auto* edit = place<TEdit>(&form, &form);
    const int frame = edit->Height() - QFontMetrics(edit->widget()->font()).height();
    form.Font()->SetHeight(-24);
    QCOMPARE(edit->Height(), QFontMetrics(edit->widget()->font()).height() + frame);
    QVERIFY(edit->Height() > 24);

    edit->SetAutoSize(false);
    edit->SetHeight(21);
    form.Font()->SetHeight(-30);
    QCOMPARE(edit->Height(), 21);
    QCOMPARE(edit->widget()->height(), 21);
}

QTEST_MAIN(tst_Edit)
#include "tst_edit.moc"
