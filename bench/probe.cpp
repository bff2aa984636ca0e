// Linked into the bench variants of a program so that start-up can be timed
// without touching the program itself. It waits for the first paint of a
// top-level window, lets that frame finish, then reports and ends the process.
//
// Output, one line on stdout:  probe <CLOCK_MONOTONIC ns> <max RSS KiB>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void reportAndExit()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    std::printf("probe %lld %ld\n", ns, usage.ru_maxrss);
    std::fflush(stdout);
    // Tearing the program down is not what is being measured, and a quick
    // exit keeps the next run from overlapping with this one's clean-up.
    std::_Exit(0);
}

class FirstPaintWatcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            m_seen = true;
            // The window paints before its children and the backing store is
            // flushed after all of them, so the frame is complete only once
            // control is back in the event loop.
            QTimer::singleShot(0, &reportAndExit);
        }
        return false;
    }

private:
    bool m_seen = false;
};

void installFirstPaintWatcher()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new FirstPaintWatcher(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstPaintWatcher)
