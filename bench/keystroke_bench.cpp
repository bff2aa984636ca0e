#include "keystroke_bench.h"

#include "bare_form.h"
#include "stats.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

} // namespace

int runKeystrokeBench(const KeystrokeSubject& subject, int argc, char** argv)
{
    const int iterations = bench::intOption(argc, argv, "--iterations", 2000, 1);
    const int warmup = bench::intOption(argc, argv, "--warmup", 100, 0);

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

    const auto [fastest, slowest] = std::minmax_element(micros.begin(), micros.end());
    std::printf("figure dotpick_key_us_median %s %.1f\n", subject.variant, bench::median(micros));
    std::printf("figure dotpick_key_us_p99 %s %.1f\n", subject.variant, bench::percentile(micros, 0.99));
    std::printf("figure dotpick_key_us_min %s %.1f\n", subject.variant, *fastest);
    std::printf("figure dotpick_key_us_max %s %.1f\n", subject.variant, *slowest);
    std::printf(
        "note dotpick full stop, %s on %s: %d key presses timed after %d warm-up; fastest %.1f µs, slowest %.1f µs; "
        "list not shown after %d, full stop not inserted after %d.\n",
        subject.variant, qPrintable(QGuiApplication::platformName()), iterations, warmup, *fastest, *slowest, notShown,
        notInserted);
    std::fflush(stdout);
    // The figures are out; the program's own teardown is not under test, so
    // it is skipped rather than allowed to change the exit status. A key
    // press that did not do its work was not the one the figures name.
    std::_Exit(notShown == 0 && notInserted == 0 ? 0 : 1);
}
