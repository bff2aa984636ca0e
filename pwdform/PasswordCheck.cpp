#include "PasswordCheck.h"

#include <QSocketNotifier>

#include <sodium.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Overwrites a copy of a typed text before letting it go.
void wipe(QByteArray& text)
{
    if (!text.isEmpty())
        sodium_memzero(text.data(), size_t(text.size()));
    text.clear();
}

} // namespace

// What the window's thread and the checking thread share. The checking
// thread holds it for as long as it runs, which may be after the
// PasswordCheck is gone, and touches nothing else: no Qt object, no event
// queue, so that it may even run on while the process ends.
struct PasswordCheck::Shared {
    explicit Shared(Function function)
        : check(std::move(function))
    {
    }
    ~Shared()
    {
        wipe(waitingText);
        wipe(checkingText);
        if (wakeUp >= 0)
            ::close(wakeUp);
    }

    const Function check;
    // An event counter that the checking thread adds to when an answer is
    // ready, and that the window's thread watches; set before the thread
    // starts.
    int wakeUp = -1;

    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by the mutex, apart from what is said of checkingText.
    bool closed = false;
    bool threadStarted = false;
    bool waiting = false;
    QByteArray waitingText;
    quint64 waitingSerial = 0;
    bool checking = false;
    // While checking, the checking thread reads this without the lock, and
    // nobody changes it.
    QByteArray checkingText;
    quint64 checkingSerial = 0;
    bool answered = false;
    quint64 answerSerial = 0;
    ExpectedPassword::Verdict answer;
};

PasswordCheck::PasswordCheck(Function check, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>(std::move(check)))
{
}

PasswordCheck::~PasswordCheck()
{
    // The notifier goes first, while the counter it watches is still open.
    delete m_notifier;
    const std::lock_guard lock(m_shared->mutex);
    m_shared->closed = true;
    m_shared->waiting = false;
    wipe(m_shared->waitingText);
    m_shared->changed.notify_all();
}

void PasswordCheck::Start(const QString& text)
{
    const quint64 serial = ++m_started;
    QByteArray typed = text.toUtf8();
    bool threadStarted = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->waiting = false;
        wipe(m_shared->waitingText);
        if (m_shared->checking && m_shared->checkingText == typed) {
            m_shared->checkingSerial = serial;
        } else {
            m_shared->waitingText = std::exchange(typed, QByteArray());
            m_shared->waitingSerial = serial;
            m_shared->waiting = true;
            m_shared->changed.notify_one();
        }
        threadStarted = m_shared->threadStarted;
    }
    wipe(typed);
    if (threadStarted)
        return;

    // The thread starts with the first text, and is left to end by itself.
    QString failure;
    if (m_shared->wakeUp < 0)
        m_shared->wakeUp = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_shared->wakeUp < 0) {
        failure = qt_error_string(errno);
    } else {
        if (!m_notifier) {
            m_notifier = new QSocketNotifier(m_shared->wakeUp, QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &PasswordCheck::deliver);
        }
        try {
            std::thread([shared = m_shared] { run(shared); }).detach();
            const std::lock_guard lock(m_shared->mutex);
            m_shared->threadStarted = true;
        } catch (const std::system_error& error) {
            failure = QString::fromLocal8Bit(error.what());
        }
    }
    if (!failure.isEmpty()) {
        m_answered = m_started;
        emit Finished({ExpectedPassword::Outcome::Failed, u"no thread can be started for it: %1"_s.arg(failure)});
    }
}

void PasswordCheck::run(const std::shared_ptr<Shared>& shared)
{
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->changed.wait(lock, [&] { return shared->closed || shared->waiting; });
        if (shared->closed)
            return;
        shared->checkingText = std::exchange(shared->waitingText, QByteArray());
        shared->checkingSerial = shared->waitingSerial;
        shared->waiting = false;
        shared->checking = true;
        lock.unlock();
        ExpectedPassword::Verdict verdict;
        try {
            verdict = shared->check(QByteArrayView(std::as_const(shared->checkingText)));
        } catch (...) {
            verdict = {ExpectedPassword::Outcome::Failed, u"it stopped with an unexpected error"_s};
        }
        lock.lock();
        shared->checking = false;
        wipe(shared->checkingText);
        // Of several answers not yet taken, the latest is the only one
        // that can still be for the latest text.
        shared->answered = true;
        shared->answerSerial = shared->checkingSerial;
        shared->answer = std::move(verdict);
        if (!shared->closed)
            (void)::eventfd_write(shared->wakeUp, 1);
    }
}

void PasswordCheck::deliver()
{
    eventfd_t count = 0;
    (void)::eventfd_read(m_shared->wakeUp, &count);
    quint64 serial = 0;
    ExpectedPassword::Verdict verdict;
    {
        const std::lock_guard lock(m_shared->mutex);
        if (!std::exchange(m_shared->answered, false))
            return;
        serial = m_shared->answerSerial;
        verdict = std::move(m_shared->answer);
    }
    // An answer for a text that has changed since is no answer.
    if (serial != m_started)
        return;
    m_answered = serial;
    emit Finished(verdict);
}
