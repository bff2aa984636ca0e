#include "forms/ResourceFailures.h"

#include <QSemaphore>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <dirent.h>
#include <glib.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {

// The program's name, found once at start: when memory runs out, the line
// that says so must not need any.
char programName[256] = "program";

// Writes "<program>: <what>." as one line and ends the process at once: the
// state that failed is not safe to unwind through or to destroy.
[[noreturn]] void exitWithLine(const char* what)
{
    // Two threads may fail at once; the first one says so.
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set()) {
        for (;;)
            ::pause();
    }
    char line[1024];
    const size_t length = std::strlen(what);
    const bool stop = length > 0 && what[length - 1] == '.';
    const int written = std::snprintf(line, sizeof line, "%s: %s%s\n", programName, what, stop ? "" : ".");
    if (written > 0) {
        const size_t size = std::min(size_t(written), sizeof line - 1);
        // The line is all there is left to do; a short write has no remedy.
        [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line, size);
    }
    std::_Exit(EXIT_FAILURE);
}

bool handlingOutOfMemory()
{
    const std::exception_ptr error = std::current_exception();
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

QtMessageHandler previousMessageHandler = nullptr;

void filterQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Qt reports a thread it could not start and goes on as if it had: the
    // work handed to that thread is then waited for in vain.
    if (text.startsWith("QThread::start: Thread creation error"_L1)
        || text.startsWith("QThread::start: Thread stack size error"_L1)) {
        // Qt puts the system's reason in brackets at the end.
        const qsizetype open = text.lastIndexOf(u'(');
        const QString reason
            = open >= 0 && text.endsWith(u')') ? text.mid(open + 1, text.size() - open - 2) : u"refused"_s;
        exitWithLine(qPrintable(u"cannot start a thread: "_s + reason));
    }
    // An allocation that failed in Qt's own code reaches the event loop,
    // which says so at length before it lets the exception go on.
    if (text.startsWith("Qt has caught an exception thrown from an event handler"_L1) && handlingOutOfMemory())
        Platform::ExitOutOfMemory();
    if (previousMessageHandler)
        previousMessageHandler(type, context, text);
}

// GLib ends the process with a trap after a fatal message, such as the one
// for an event loop whose wake-up pipe cannot be made for want of
// descriptors; the message becomes the program's one line instead.
void filterGLibMessage(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data)
{
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL))
        exitWithLine(message ? message : "a fatal error in GLib");
    g_log_default_handler(domain, level, message, data);
}

std::terminate_handler previousTerminate = nullptr;

[[noreturn]] void onTerminate()
{
    if (handlingOutOfMemory())
        Platform::ExitOutOfMemory();
    if (previousTerminate)
        previousTerminate();
    std::abort();
}

// How many more descriptors the process may open: its limit less those it
// has open, which it may have been handed at start.
rlim_t freeDescriptors()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return RLIM_INFINITY;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return limit.rlim_cur > 3 ? limit.rlim_cur - 3 : 0;
    rlim_t open = 0;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.')
            ++open;
    }
    closedir(folder);
    // The folder's own descriptor is among those listed.
    open = open > 0 ? open - 1 : 0;
    return limit.rlim_cur > open ? limit.rlim_cur - open : 0;
}

} // namespace

namespace Platform {

void ReportResourceFailures()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::string name = executable.filename().string();
        std::snprintf(programName, sizeof programName, "%s", name.c_str());
    }
    // Every thread that allocates would get an arena of its own from the C
    // library, each of which reserves 64 MiB of address space up front:
    // under a limit on address space, the few helper threads beneath Qt
    // took more than all the rest of a program. They share one instead.
    mallopt(M_ARENA_MAX, 1);
    previousMessageHandler = qInstallMessageHandler(&filterQtMessage);
    g_log_set_default_handler(&filterGLibMessage, nullptr);
    previousTerminate = std::set_terminate(&onTerminate);
    // With too few descriptors the libraries do not fail but go wrong:
    // fonts without their configuration, a wait for a reply from the X
    // server whose descriptor could not be taken.
    if (const rlim_t spare = freeDescriptors(); spare < rlim_t(MinFreeDescriptors)) {
        char what[128];
        std::snprintf(what, sizeof what, "cannot start with %llu free file descriptors, fewer than the %d it needs",
            static_cast<unsigned long long>(spare), MinFreeDescriptors);
        exitWithLine(what);
    }
}

void StartPaintThreads()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int count = std::clamp(QThread::idealThreadCount(), 1, MaxPaintThreads);
    pool->setMaxThreadCount(count);
    pool->setStackSize(PaintThreadStackSize);
    // Threads that never expire are never started again.
    pool->setExpiryTimeout(-1);
    // Each task keeps its thread busy until every task has been handed out,
    // so that the pool starts a thread for each rather than reusing one.
    auto gate = std::make_shared<QSemaphore>();
    for (int i = 0; i < count; ++i)
        pool->start([gate] { gate->acquire(); });
    gate->release(count);
}

void ExitOutOfMemory()
{
    exitWithLine("out of memory");
}

} // namespace Platform
