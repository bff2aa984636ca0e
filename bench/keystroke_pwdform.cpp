// Times pwdform's password check as the user feels it: how long a keystroke
// in Edit1 holds up the event loop, how long after the last key of the
// password the fields unlock, and, with a hash at the most a hash may ask
// (--cap: 1 GiB and 8 passes for each check, made here), the longest the
// event loop is held up at all while the password is typed and the checks
// run, and what closing the window costs while one runs. The check alone,
// straight through libsodium on the same hash, is the reference: it is what
// a check on the event loop would hold it up for. Prints "figure" and "note"
// lines for run.sh; never fails.
//
//   bench_keystroke_pwdform [--rounds N] [--cap]

#include "Unit1.h"
#include "stats.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace {

const QString Password = QStringLiteral("Varnok");
// A fast typist's pace: 12 keys a second.
constexpr int KeyIntervalMs = 80;

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double msSince(long long startedNs)
{
    return double(monotonicNs() - startedNs) / 1e6;
}

bool unlocked()
{
    return Form1->Edit2->Enabled() && Form1->Label3->Enabled();
}

// Beats every millisecond on the event loop and keeps the longest gap
// between two beats: the longest the loop was held up, give or take the
// millisecond.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        m_last = monotonicNs();
        m_longestMs = 0;
        m_timer.start();
    }
    double stop()
    {
        beat();
        m_timer.stop();
        return m_longestMs;
    }

private:
    void beat()
    {
        const long long now = monotonicNs();
        m_longestMs = std::max(m_longestMs, double(now - m_last) / 1e6);
        m_last = now;
    }

    QTimer m_timer;
    long long m_last = 0;
    double m_longestMs = 0;
};

// Runs the event loop for `ms`, or until `done` holds when it is given,
// looking every millisecond; false when it ran out of time first.
bool runEventLoop(int ms, const std::function<bool()>& done = {})
{
    if (done && done())
        return true;
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    if (done)
        poll.start(1);
    loop.exec();
    return !done || done();
}

// Types the password into an empty Edit1 at the typist's pace, the event
// loop running between keys, and waits up to `unlockTimeoutMs` for the
// fields to unlock. Adds each keystroke's time to `keystrokes` and returns
// the time from the last key to the unlock, or a negative number when the
// fields did not unlock as they should.
double typePassword(QWidget* edit, std::vector<double>& keystrokes, int unlockTimeoutMs, int& wrongStates)
{
    if (!Form1->Edit1->Text().isEmpty())
        Form1->Edit1->SetText(QString());
    Form1->Edit1->SetFocus();
    runEventLoop(KeyIntervalMs);
    long long lastKey = 0;
    for (qsizetype i = 0; i < Password.size(); ++i) {
        lastKey = monotonicNs();
        QTest::keyClick(edit, Password.at(i).toLatin1());
        keystrokes.push_back(msSince(lastKey));
        // The fields lock at once, and nothing unlocks them before the
        // last key.
        if (unlocked())
            ++wrongStates;
        if (i + 1 < Password.size())
            runEventLoop(KeyIntervalMs);
    }
    if (!runEventLoop(unlockTimeoutMs, unlocked)) {
        ++wrongStates;
        return -1;
    }
    return msSince(lastKey);
}

QByteArray storedHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Hash="))
            return line.mid(5).trimmed().replace("\"", "");
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = bench::intOption(argc, argv, "--rounds", 30, 1);
    bool cap = false;
    for (int i = 1; i < argc; ++i)
        cap = cap || std::strcmp(argv[i], "--cap") == 0;
    if (sodium_init() < 0)
        return 1;

    // The costliest hash the form accepts, of the same password.
    QTemporaryDir folder;
    QString configuration = QStringLiteral(PWDFORM_CONFIGURATION);
    double makeMs = 0;
    if (cap) {
        char hash[crypto_pwhash_STRBYTES];
        const long long started = monotonicNs();
        if (crypto_pwhash_str(hash, "Varnok", 6, ExpectedPassword::MaxPasses, ExpectedPassword::MaxMemoryKiB * 1024)
            != 0) {
            std::printf("note pwdform the hash at the most allowed cost cannot be made: out of memory.\n");
            return 0;
        }
        makeMs = msSince(started);
        configuration = folder.filePath(QStringLiteral("pwdform.ini"));
        QFile file(configuration);
        if (!file.open(QIODevice::WriteOnly) || file.write("[Password]\nHash=\"" + QByteArray(hash) + "\"\n") < 0)
            return 1;
    }
    const QByteArray hash = storedHash(configuration);

    TForm1::configurationFile = configuration;
    Application->Initialize();
    Application->CreateForm<TForm1>(Form1);
    Form1->Show();
    QWidget* edit = Form1->Edit1->widget();
    if (!QTest::qWaitForWindowExposed(Form1->widget(), 10000))
        std::printf("note pwdform the window was not reported exposed; timing it anyway.\n");
    Form1->widget()->activateWindow();
    runEventLoop(100);

    // The check alone, as the form's check of a wrong text on the event
    // loop would cost.
    std::vector<double> checks;
    for (int i = 0; i < (cap ? 1 : rounds * int(Password.size())); ++i) {
        const long long started = monotonicNs();
        const int result = crypto_pwhash_str_verify(hash.constData(), "Varno", 5);
        checks.push_back(msSince(started));
        if (result == 0)
            std::printf("note pwdform the stored hash matches a wrong password.\n");
    }
    const double checkMs = bench::median(checks);

    std::vector<double> keystrokes;
    std::vector<double> unlocks;
    int wrongStates = 0;
    // Up to two checks may stand between the last key and the unlock: the
    // one running when it is typed, and its own.
    const int unlockTimeoutMs = int(4 * checkMs) + 5000;
    if (!cap) {
        typePassword(edit, keystrokes, unlockTimeoutMs, wrongStates);
        keystrokes.clear();
        for (int round = 0; round < rounds; ++round)
            unlocks.push_back(typePassword(edit, keystrokes, unlockTimeoutMs, wrongStates));
        std::printf("figure pwdform_key_ms_median layer %.3f\n", bench::median(keystrokes));
        std::printf("figure pwdform_key_ms_p99 layer %.3f\n", bench::percentile(keystrokes, 0.99));
        std::printf("figure pwdform_unlock_ms_median layer %.2f\n", bench::median(unlocks));
        std::printf("figure pwdform_unlock_ms_p99 layer %.2f\n", bench::percentile(unlocks, 0.99));
        std::printf("figure pwdform_check_ms_median shipped %.2f\n", checkMs);
        std::printf("note pwdform shipped hash on %s: the password typed %d times, a key every %d ms, after one "
                    "warm-up; %zu keystrokes; %d wrong states; the hash check alone %.1f ms.\n",
            qPrintable(QGuiApplication::platformName()), rounds, KeyIntervalMs, keystrokes.size(), wrongStates,
            checkMs);
    } else {
        // The password typed once, the heartbeat running from the first key
        // until the fields unlock; then a check set running and the window
        // closed while it runs.
        Heartbeat heartbeat;
        heartbeat.start();
        const double unlockMs = typePassword(edit, keystrokes, unlockTimeoutMs, wrongStates);
        const double blockMs = heartbeat.stop();

        QTest::keyClick(edit, Qt::Key_Backspace);
        runEventLoop(KeyIntervalMs);
        const long long closing = monotonicNs();
        QTest::keyClick(edit, Qt::Key_Escape);
        const bool closed = !Form1->widget()->isVisible();
        const double closeMs = msSince(closing);
        const long long destroying = monotonicNs();
        delete Form1;
        Form1 = nullptr;
        const double teardownMs = msSince(destroying);

        std::printf("figure pwdform_block_ms_max cap %.2f\n", blockMs);
        std::printf("figure pwdform_check_ms cap %.1f\n", checkMs);
        std::printf("figure pwdform_unlock_ms cap %.1f\n", unlockMs);
        std::printf("figure pwdform_close_ms cap %.2f\n", closeMs);
        std::printf("figure pwdform_teardown_ms cap %.2f\n", teardownMs);
        std::printf("note pwdform cap hash (%llu KiB, %llu passes, made in %.1f s) on %s: the password typed "
                    "once, a key every %d ms; slowest keystroke %.2f ms; %d wrong states; %s.\n",
            static_cast<unsigned long long>(ExpectedPassword::MaxMemoryKiB),
            static_cast<unsigned long long>(ExpectedPassword::MaxPasses), makeMs / 1000,
            qPrintable(QGuiApplication::platformName()), KeyIntervalMs,
            keystrokes.empty() ? 0.0 : *std::max_element(keystrokes.begin(), keystrokes.end()), wrongStates,
            closed ? "Esc closed the window with a check running" : "Esc did not close the window");
    }
    std::fflush(stdout);
    // The figures are out; the rest of the teardown is not under test.
    std::_Exit(0);
}
