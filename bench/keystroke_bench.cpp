#include "keystroke_bench.h"

#include "bare_form.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void reset(const KeystrokeSubject& subject)
{
    subject.hideList();
    subject.setText(bareInitialText());
    QTextCursor cursor(subject.editor->document()->findBlockByNumber(2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    subject.editor->setTextCursor(cursor);
    subject.editor->setFocus();
    // Repaints and layout left over from the reset are settled here, so the
    // timed key press does not pay for them.
    QCoreApplication::processEvents();
}

double percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0.0;
    const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

} // namespace

int runKeystrokeBench(const KeystrokeSubject& subject, int argc, char** argv)
{
    int iterations = 2000;
    int warmup = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--iterations") == 0)
            iterations = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--warmup") == 0)
            warmup = std::max(0, std::atoi(argv[i + 1]));
    }

    if (!QTest::qWaitForWindowExposed(subject.window, 10000))
        std::printf("note dotpick %s: the window was not reported exposed; timing it anyway.\n", subject.variant);
    subject.window->activateWindow();
    QCoreApplication::processEvents();

    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(iterations));
    int notShown = 0;
    int notInserted = 0;
    const QString expectedLine = QStringLiteral("  Caption := IntToStr(Button1.");
    for (int i = 0; i < warmup + iterations; ++i) {
        reset(subject);
        const long long started = monotonicNs();
        QTest::keyClick(subject.editor, '.');
        const bool shown = subject.listVisible();
        const long long finished = monotonicNs();
        const bool inserted = subject.editor->document()->findBlockByNumber(2).text() == expectedLine;
        if (i < warmup)
            continue;
        if (!shown)
            ++notShown;
        if (!inserted)
            ++notInserted;
        micros.push_back(static_cast<double>(finished - started) / 1000.0);
    }
    reset(subject);

    std::sort(micros.begin(), micros.end());
    const size_t n = micros.size();
    const double median = n % 2 ? micros[n / 2] : (micros[n / 2 - 1] + micros[n / 2]) / 2.0;
    std::printf("figure dotpick_key_us_median %s %.1f\n", subject.variant, median);
    std::printf("figure dotpick_key_us_p99 %s %.1f\n", subject.variant, percentile(micros, 0.99));
    std::printf(
        "note dotpick full stop, %s on %s: %d key presses timed after %d warm-up; fastest %.1f µs, slowest %.1f µs; "
        "list not shown after %d, full stop not inserted after %d.\n",
        subject.variant, qPrintable(QGuiApplication::platformName()), iterations, warmup, micros.front(), micros.back(),
        notShown, notInserted);
    std::fflush(stdout);
    // The figures are out; the program's own teardown is not under test, so
    // it is skipped rather than allowed to change the exit status.
    std::_Exit(0);
}
