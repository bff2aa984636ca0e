#include "ControlFixture.h"

#include <QtTest>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

using namespace Qt::StringLiterals;

// A memo's lines are the lines it shows, whatever changes its text.
class tst_Memo : public QObject {
    Q_OBJECT
private slots:
    void childOfAScrolledMemoKeepsItsPlace();
    void memoLinesAreDisplayedLines();
    void memoLinesFromAListEndWithoutAnExtraEntry();
    void memoLinesKeepTheTextAsWritten();
    void memoLinesBreakAsQtWraps_data();
    void memoLinesBreakAsQtWraps();
    void memoLinesFollowChanges_data();
    void memoLinesFollowChanges();
};

void tst_Memo::childOfAScrolledMemoKeepsItsPlace()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetBounds(0, 0, 200, 80);
    auto* list = place<TListBox>(&form, memo);
    list->SetBounds(10, 20, 50, 30);
    QVERIFY(showExposed(&form));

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

void tst_Memo::memoLinesAreDisplayedLines()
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
    // Reading them leaves the memo as it was: Qt still holds its resize.
    QVERIFY(memo->widget()->testAttribute(Qt::WA_PendingResizeEvent));
    QVERIFY(showExposed(&form));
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

void tst_Memo::memoLinesKeepTheTextAsWritten()
{
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->SetBounds(0, 0, 300, 100);
    QVERIFY(showActive(&form));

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

namespace {

// The lines Qt's own breaker makes of the memo's paragraphs at the width the
// memo shows them, wrapping at word boundaries or anywhere.
QStringList qtWrappedLines(TMemo* memo)
{
    auto* edit = static_cast<QPlainTextEdit*>(memo->widget());
    QTextDocument* document = edit->document();
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const qreal width = edit->viewport()->width() - 2 * document->documentMargin();
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), document->defaultFont(), edit->viewport());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append(block.text().mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

void tst_Memo::memoLinesBreakAsQtWraps_data()
{
    QTest::addColumn<QString>("text");
    const QString longWord = QString(u"abcdefghij"_s).repeated(30);
    QTest::newRow("words") << u"if Button1.Top > 0 then Caption := IntToStr(Button1.Left) + ' px'; end;"_s;
    QTest::newRow("a long word alone") << longWord;
    QTest::newRow("a long word among short ones") << u"begin "_s + longWord + u" end; x := y"_s;
    QTest::newRow("a word that just fits after a long one") << longWord + u" "_s + QString(u'w').repeated(30);
    QTest::newRow("hyphens, tabs and runs of spaces") << u"well-known\tsemi-colon;   spaced\t\tout-"_s.repeated(6);
    QTest::newRow("Cyrillic and no-break spaces") << u"Завершение\u00A0кода и "_s.repeated(8) + longWord;
    QTest::newRow("paragraphs") << u"short\n"_s + longWord + u"\n\nlast line of the text, wrapped at a word"_s;
}

void tst_Memo::memoLinesBreakAsQtWraps()
{
    QFETCH(QString, text);
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->Font()->SetName(u"Courier New"_s);
    memo->Font()->SetHeight(-13);
    memo->SetBounds(0, 0, 200, 100);
    QVERIFY(showExposed(&form));
    memo->SetText(text);
    QCOMPARE(memo->Lines()->ToStringList(), qtWrappedLines(memo));
    // Typing into the text lays it out again the same way.
    QTest::keyClick(memo->widget(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo->widget(), u"zz"_s);
    QCOMPARE(memo->Lines()->ToStringList(), qtWrappedLines(memo));
}

void tst_Memo::memoLinesFollowChanges_data()
{
    QTest::addColumn<QString>("change");
    for (const char* change : {"type", "enter", "backspace at a paragraph start", "insert", "delete", "set a line",
             "assign", "narrower while shown", "narrower while hidden", "font", "no word wrap"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void tst_Memo::memoLinesFollowChanges()
{
    // A memo whose lines were read before a change reads the same lines
    // after it as a memo made afresh in the changed state.
    QFETCH(QString, change);
    const QString text = u"alpha beta gamma delta\nepsilon\n"_s + QString(u"zeta"_s).repeated(20) + u"\neta theta"_s;
    TForm form(nullptr);
    auto* memo = place<TMemo>(&form, &form);
    memo->Font()->SetName(u"Courier New"_s);
    memo->Font()->SetHeight(-13);
    memo->SetBounds(0, 0, 150, 100);
    memo->SetText(text);
    QVERIFY(showExposed(&form));
    TStrings* lines = memo->Lines();
    QVERIFY(lines->Count() > 6);
    auto* edit = static_cast<QPlainTextEdit*>(memo->widget());
    const auto caretAt = [edit](int position) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    };
    if (change == u"type") {
        caretAt(6);
        QTest::keyClicks(edit, u"longerword "_s);
    } else if (change == u"enter") {
        caretAt(40);
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (change == u"backspace at a paragraph start") {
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
        form.Hide();
        memo->SetWidth(100);
    } else if (change == u"font") {
        memo->Font()->SetHeight(-16);
    } else if (change == u"no word wrap") {
        memo->SetWordWrap(false);
    }
    const QStringList actual = lines->ToStringList();

    TForm freshForm(nullptr);
    auto* fresh = place<TMemo>(&freshForm, &freshForm);
    fresh->Font()->Assign(*memo->Font());
    fresh->SetBounds(0, 0, memo->Width(), memo->Height());
    fresh->SetWordWrap(memo->WordWrap());
    fresh->SetText(memo->Text());
    QCOMPARE(actual, fresh->Lines()->ToStringList());
    QCOMPARE(lines->Count(), int(actual.size()));
    if (memo->WordWrap() && form.Visible())
        QCOMPARE(actual, qtWrappedLines(memo));
}

void tst_Memo::memoLinesFromAListEndWithoutAnExtraEntry()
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

QTEST_MAIN(tst_Memo)
#include "tst_memo.moc"
