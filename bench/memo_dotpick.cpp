// Times the memo where its cost grows with the text: assigning many lines,
// a full stop typed at the end of a long text, and a keystroke in a long
// line without spaces, each at two sizes ten times apart, in dotpick's own
// editor. Prints "figure dotpick_memo_<measure>_<size> layer <ms>" and
// "note dotpick <text>" lines for bench/run.sh.

#include "Unit1.h"
#include "stats.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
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

// The median in milliseconds of `runs` timings of `timed`, each after
// `prepare` and with the events it left settled. One run before them is not
// counted: the first of each kind pays for what is made once (the list's
// first showing), which a quick run of one would report as the figure.
double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& timed)
{
    std::vector<double> ms;
    for (int i = -1; i < runs; ++i) {
        prepare();
        QCoreApplication::processEvents();
        const long long started = monotonicNs();
        timed();
        if (i >= 0)
            ms.push_back(static_cast<double>(monotonicNs() - started) / 1e6);
    }
    return bench::median(ms);
}

void report(const char* name, double ms, const char* what)
{
    std::printf("figure dotpick_%s layer %.2f\n", name, ms);
    std::printf("note dotpick %s: median %.2f ms.\n", what, ms);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = bench::intOption(argc, argv, "--runs", 5, 1);
    Application->Initialize();
    Application->CreateForm<TForm1>(Form1);
    Form1->Show();
    auto* editor = qobject_cast<QPlainTextEdit*>(Form1->Editor->widget());
    if (!QTest::qWaitForWindowExposed(editor->window(), 10000))
        std::printf("note dotpick the memo's window was not reported exposed; timing it anyway.\n");
    editor->window()->activateWindow();
    editor->setFocus();
    TStrings* lines = Form1->Editor->Lines();
    bool allShown = true;

    for (int count : {1000, 10000}) {
        const QStringList values = codeLines(count);
        const double ms = medianMs(
            runs, [lines] { lines->Clear(); }, [lines, &values] { lines->Assign(values); });
        const QByteArray name = "memo_assign_" + QByteArray::number(count);
        const QByteArray what = "Lines.Assign of " + QByteArray::number(count) + " lines";
        report(name.constData(), ms, what.constData());
    }

    for (int count : {1000, 10000}) {
        const QStringList values = codeLines(count);
        const auto prepare = [lines, editor, &values] {
            Form1->WordList->Hide();
            lines->Assign(values);
            editor->moveCursor(QTextCursor::End);
            editor->setFocus();
        };
        const double ms = medianMs(runs, prepare, [editor] { QTest::keyClick(editor, '.'); });
        if (!Form1->WordList->Visible()) {
            std::printf("note dotpick the full stop in %d lines did not show the list.\n", count);
            allShown = false;
        }
        const QByteArray name = "memo_stop_" + QByteArray::number(count);
        const QByteArray what = "full stop typed at the end of " + QByteArray::number(count) + " lines";
        report(name.constData(), ms, what.constData());
    }

    for (int length : {10000, 100000}) {
        QString text;
        text.reserve(length);
        for (int i = 0; i < length; ++i)
            text.append(QChar(u'a' + i % 26));
        const auto prepare = [lines, editor, &text] {
            Form1->WordList->Hide();
            lines->SetText(text);
            editor->moveCursor(QTextCursor::End);
            editor->setFocus();
        };
        // The keystroke and the repaint it asks for.
        const double ms = medianMs(runs, prepare, [editor] {
            QTest::keyClick(editor, 'x');
            QCoreApplication::processEvents();
        });
        const QByteArray name = "memo_longline_" + QByteArray::number(length);
        const QByteArray what
            = "keystroke at the end of a line of " + QByteArray::number(length) + " characters without spaces";
        report(name.constData(), ms, what.constData());
    }
    std::printf("note dotpick memo figures on %s, %d runs each.\n", qPrintable(QGuiApplication::platformName()), runs);
    std::fflush(stdout);
    // A full stop that showed no list was not the keystroke its figure names.
    std::_Exit(allShown ? 0 : 1);
}
