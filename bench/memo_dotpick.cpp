// Times the memo where its cost grows with the text: assigning many lines,
// a full stop typed at the end of a long text, and a keystroke in a long
// line without spaces, each at two sizes ten times apart, in dotpick's own
// editor, or with --stock in Qt's stock editor (QPlainTextEdit, the bare
// twin's, bench/bare_form.cpp) set up the same way. Each key is timed
// with the repaint it asks for.
//
//   bench_memo_dotpick [--stock] [--runs N] [--long-line LENGTH] [--stock-long-runs N]
//
// --long-line adds a keystroke in a line of LENGTH characters; the stock
// editor lays out such a line again on every keystroke, so in it a line
// longer than 100,000 characters is timed --stock-long-runs times (1 by
// default) with no uncounted run before. Prints "figure
// dotpick_memo_<measure>_<size> <layer|stock> <ms>" and "note dotpick
// <text>" lines for bench/run.sh.

#include "Unit1.h"
#include "bare_form.h"
#include "stats.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

QStringList codeLines(int count)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("  Caption := IntToStr(Button%1.Top) + ' px';").arg(i));
    return lines;
}

// The editor under test, in its own terms.
struct MemoSubject {
    const char* variant;
    QPlainTextEdit* editor;
    std::function<void()> clear;
    std::function<void(const QStringList&)> assign;
    std::function<void(const QString&)> setText;
    std::function<bool()> listShown;
    std::function<void()> hideList;
};

// The median in milliseconds of `runs` timings of `timed`, each after
// `prepare` and with the events it left settled. Unless `warmup` is false,
// one run before them is not counted: the first of each kind pays for what
// is made once (the list's first showing), which a quick run of one would
// report as the figure.
double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& timed, bool warmup = true)
{
    std::vector<double> ms;
    for (int i = warmup ? -1 : 0; i < runs; ++i) {
        prepare();
        QCoreApplication::processEvents();
        const long long started = monotonicNs();
        timed();
        if (i >= 0)
            ms.push_back(static_cast<double>(monotonicNs() - started) / 1e6);
    }
    return bench::median(ms);
}

void report(const MemoSubject& subject, const QByteArray& name, double ms, const QByteArray& what, int runs)
{
    std::printf("figure dotpick_%s %s %.2f\n", name.constData(), subject.variant, ms);
    std::printf("note dotpick %s, %s: median of %d, %.2f ms.\n", what.constData(),
        std::strcmp(subject.variant, "stock") == 0 ? "QPlainTextEdit" : "the layer's memo", runs, ms);
    std::fflush(stdout);
}

// A keystroke, and the repaint it asks for.
void typeAndPaint(QPlainTextEdit* editor, char key)
{
    QTest::keyClick(editor, key);
    QCoreApplication::processEvents();
}

bool runMemoBench(const MemoSubject& subject, int argc, char** argv)
{
    const int runs = bench::intOption(argc, argv, "--runs", 5, 1);
    const int longLine = bench::intOption(argc, argv, "--long-line", 0, 0);
    const int stockLongRuns = bench::intOption(argc, argv, "--stock-long-runs", 1, 1);
    const bool stock = std::strcmp(subject.variant, "stock") == 0;
    QPlainTextEdit* editor = subject.editor;
    if (!QTest::qWaitForWindowExposed(editor->window(), 10000))
        std::printf("note dotpick the memo's window was not reported exposed; timing it anyway.\n");
    editor->window()->activateWindow();
    editor->setFocus();
    bool allShown = true;

    for (int count : {1000, 10000}) {
        const QStringList values = codeLines(count);
        const double ms = medianMs(runs, subject.clear, [&subject, &values] { subject.assign(values); });
        report(subject, "memo_assign_" + QByteArray::number(count), ms,
            "Lines.Assign of " + QByteArray::number(count) + " lines", runs);
    }

    for (int count : {1000, 10000}) {
        const QStringList values = codeLines(count);
        const auto prepare = [&subject, editor, &values] {
            subject.hideList();
            subject.assign(values);
            editor->moveCursor(QTextCursor::End);
            editor->setFocus();
        };
        const double ms = medianMs(runs, prepare, [editor] { typeAndPaint(editor, '.'); });
        if (!subject.listShown()) {
            std::printf("note dotpick the full stop in %d lines did not show the list.\n", count);
            allShown = false;
        }
        report(subject, "memo_stop_" + QByteArray::number(count), ms,
            "full stop typed at the end of " + QByteArray::number(count) + " lines", runs);
    }

    std::vector<int> lengths{10000, 100000};
    if (longLine > 0 && longLine != 10000 && longLine != 100000)
        lengths.push_back(longLine);
    for (int length : lengths) {
        QString text;
        text.reserve(length);
        for (int i = 0; i < length; ++i)
            text.append(QChar(u'a' + i % 26));
        const auto prepare = [&subject, editor, &text] {
            subject.hideList();
            subject.setText(text);
            editor->moveCursor(QTextCursor::End);
            editor->setFocus();
        };
        const bool bounded = stock && length > 100000;
        const int timedRuns = bounded ? stockLongRuns : runs;
        const double ms = medianMs(
            timedRuns, prepare, [editor] { typeAndPaint(editor, 'x'); }, !bounded);
        report(subject, "memo_longline_" + QByteArray::number(length), ms,
            "keystroke at the end of a line of " + QByteArray::number(length) + " characters without spaces",
            timedRuns);
    }
    std::printf("note dotpick memo figures of %s on %s, %d runs each.\n", stock ? "QPlainTextEdit" : "the layer's memo",
        qPrintable(QGuiApplication::platformName()), runs);
    std::fflush(stdout);
    return allShown;
}

} // namespace

int main(int argc, char** argv)
{
    bool stock = false;
    for (int i = 1; i < argc; ++i)
        stock = stock || std::strcmp(argv[i], "--stock") == 0;
    bool allShown = false;
    if (stock) {
        QApplication app(argc, argv);
        bareSetStyle();
        BareForm form;
        form.show();
        BareEditor* editor = form.editor();
        QListWidget* list = editor->wordList();
        allShown = runMemoBench(
            {"stock", editor, [editor] { editor->clear(); },
                [editor](const QStringList& values) { editor->setPlainText(values.join(QLatin1Char('\n'))); },
                [editor](const QString& text) { editor->setPlainText(text); }, [list] { return list->isVisible(); },
                [list] { list->hide(); }},
            argc, argv);
    } else {
        Application->Initialize();
        Application->CreateForm<TForm1>(Form1);
        Form1->Show();
        auto* editor = qobject_cast<QPlainTextEdit*>(Form1->Editor->widget());
        TStrings* lines = Form1->Editor->Lines();
        allShown = runMemoBench({"layer", editor, [lines] { lines->Clear(); },
                                    [lines](const QStringList& values) { lines->Assign(values); },
                                    [lines](const QString& text) { lines->SetText(text); },
                                    [] { return Form1->WordList->Visible(); }, [] { Form1->WordList->Hide(); }},
            argc, argv);
    }
    // A full stop that showed no list was not the keystroke its figure names.
    std::_Exit(allShown ? 0 : 1);
}
