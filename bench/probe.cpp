// Linked into the bench variants of a program so that start-up can be timed
// without touching the program itself. It waits for the first paint of a
// top-level window, lets that frame finish, then reports and ends the process.
//
// Output, one line on stdout:
//   probe <CLOCK_MONOTONIC ns> <max RSS KiB> <window icon> <style>
// where the window icon is a digest of the painted window's icon as 32 x 32
// pixels ("none" without one) and the style is Qt's name of the style in
// use, so that the runner can see that a program and its twin look alike.
//
// Run under callgrind (valgrind --tool=callgrind, collecting from the start),
// the probe counts from exec until the first frame is painted and the work
// that start-up set off is done as well: at the frame it has callgrind dump
// the counts so far (the output file with ".1" added), then waits until the
// main thread has delivered no event for a while (shorter than a caret's
// blink), and only then stops collecting and reports; what callgrind writes
// at exit is what came after the frame.

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <valgrind/callgrind.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// How long the main thread must go without an event, under callgrind, for
// start-up to count as done; and how long at most it is waited for, so that
// a program with a timer that fires more often still ends.
constexpr int quietMs = 200;
constexpr int settleLimitMs = 20000;

QByteArray iconDigest(const QWidget* window)
{
    const QIcon icon = window->windowIcon();
    if (icon.isNull())
        return QByteArrayLiteral("none");
    const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4));
    return hash.result().toHex().left(16);
}

[[noreturn]] void reportAndExit(const QWidget* window, long long paintedNs)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Nothing past this point is start-up.
    CALLGRIND_TOGGLE_COLLECT;
    QByteArray style = QApplication::style() ? QApplication::style()->name().toUtf8() : QByteArrayLiteral("none");
    style.replace(' ', '_');
    std::printf("probe %lld %ld %s %s\n", paintedNs, usage.ru_maxrss, iconDigest(window).constData(),
        style.isEmpty() ? "none" : style.constData());
    std::fflush(stdout);
    // Tearing the program down is not what is being measured, and a quick
    // exit keeps the next run from overlapping with this one's clean-up.
    std::_Exit(0);
}

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class FirstPaintWatcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_settling) {
            // Any event but the quiet timer's own is work still being done.
            if (watched != &m_quiet)
                m_quiet.start();
        } else if (!m_window && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            m_window = static_cast<QWidget*>(watched);
            // The window paints before its children and the backing store is
            // flushed after all of them, so the frame is complete only once
            // control is back in the event loop.
            QTimer::singleShot(0, this, &FirstPaintWatcher::framePainted);
        }
        return false;
    }

private:
    void framePainted()
    {
        const long long paintedNs = monotonicNs();
        if (!RUNNING_ON_VALGRIND)
            reportAndExit(m_window, paintedNs);
        m_paintedNs = paintedNs;
        CALLGRIND_DUMP_STATS_AT("first frame");
        m_settling = true;
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(quietMs);
        connect(&m_quiet, &QTimer::timeout, this, [this] { reportAndExit(m_window, m_paintedNs); });
        m_quiet.start();
        QTimer::singleShot(settleLimitMs, this, [this] {
            std::fprintf(stderr, "probe: still busy %d ms after the first frame; counted until now\n", settleLimitMs);
            reportAndExit(m_window, m_paintedNs);
        });
    }

    QWidget* m_window = nullptr;
    bool m_settling = false;
    long long m_paintedNs = 0;
    QTimer m_quiet;
};

void installFirstPaintWatcher()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new FirstPaintWatcher(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstPaintWatcher)
