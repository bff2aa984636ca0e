#include "keystroke_bench.h"

#include "bare_form.h"
#include "stats.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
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

// Sees the list, or any widget inside it such as its viewport, painted.
class ListPaintWatch : public QObject {
public:
    explicit ListPaintWatch(QWidget* list)
        : m_list(list)
    {
    }

    bool painted = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == m_list || m_list->isAncestorOf(widget))
                painted = true;
        }
        return false;
    }

private:
    QWidget* m_list;
};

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

    // What the user waits for ends when the list is on the screen: its paint
    // and the flush of the window's backing store after it, which happen in
    // one delivery of the window's update request. The key press returning
    // with the list shown is timed too, as the part of that which is the
    // program's handling of the key.
    ListPaintWatch watch(subject.list);
    QCoreApplication::instance()->installEventFilter(&watch);
    std::vector<double> painted;
    std::vector<double> handled;
    painted.reserve(static_cast<size_t>(iterations));
    handled.reserve(static_cast<size_t>(iterations));
    int notShown = 0;
    int notPainted = 0;
    int notInserted = 0;
    const QString expectedLine = QStringLiteral("  Caption := IntToStr(Button1.");
    for (int i = 0; i < warmup + iterations; ++i) {
        reset(subject);
        watch.painted = false;
        const long long started = monotonicNs();
        QTest::keyClick(subject.editor, '.');
        const bool shown = subject.listVisible();
        const long long keyHandled = monotonicNs();
        const QDeadlineTimer deadline(5000);
        while (shown && !watch.painted && !deadline.hasExpired())
            QCoreApplication::processEvents();
        const long long listPainted = monotonicNs();
        const bool inserted = subject.editor->document()->findBlockByNumber(2).text() == expectedLine;
        if (i < warmup)
            continue;
        if (!shown)
            ++notShown;
        else if (!watch.painted)
            ++notPainted;
        if (!inserted)
            ++notInserted;
        handled.push_back(static_cast<double>(keyHandled - started) / 1000.0);
        painted.push_back(static_cast<double>(listPainted - started) / 1000.0);
    }
    QCoreApplication::instance()->removeEventFilter(&watch);
    reset(subject);

    const auto print = [&subject](const char* measure, const std::vector<double>& micros) {
        const auto [fastest, slowest] = std::minmax_element(micros.begin(), micros.end());
        std::printf("figure dotpick_%s_us_median %s %.1f\n", measure, subject.variant, bench::median(micros));
        std::printf("figure dotpick_%s_us_p99 %s %.1f\n", measure, subject.variant, bench::percentile(micros, 0.99));
        std::printf("figure dotpick_%s_us_min %s %.1f\n", measure, subject.variant, *fastest);
        std::printf("figure dotpick_%s_us_max %s %.1f\n", measure, subject.variant, *slowest);
    };
    print("key", painted);
    print("keyhandled", handled);
    const auto [fastest, slowest] = std::minmax_element(painted.begin(), painted.end());
    std::printf("note dotpick full stop, %s on %s: %d key presses timed to the list painted after %d warm-up; fastest "
                "%.1f µs, slowest %.1f µs; list not shown after %d, not painted within 5 s after %d, full stop not "
                "inserted after %d.\n",
        subject.variant, qPrintable(QGuiApplication::platformName()), iterations, warmup, *fastest, *slowest, notShown,
        notPainted, notInserted);
    std::fflush(stdout);
    // The figures are out; the program's own teardown is not under test, so
    // it is skipped rather than allowed to change the exit status. A key
    // press that did not do its work was not the one the figures name.
    std::_Exit(notShown == 0 && notPainted == 0 && notInserted == 0 ? 0 : 1);
}
