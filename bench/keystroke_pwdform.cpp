// Times one keystroke in pwdform's Edit1, from the key event to the fields'
// new state, the hash check included, and the hash check alone for
// comparison. Prints "figure" and "note" lines for run.sh; never fails.

#include "Unit1.h"
#include "stats.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSettings>
#include <QTest>

#include <sodium.h>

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

} // namespace

int main(int argc, char** argv)
{
    const int rounds = bench::intOption(argc, argv, "--rounds", 30, 1);
    TForm1::configurationFile = QStringLiteral(PWDFORM_CONFIGURATION);
    Application->Initialize();
    Application->CreateForm<TForm1>(Form1);
    Form1->Show();
    QWidget* edit = Form1->Edit1->widget();
    if (!QTest::qWaitForWindowExposed(Form1->widget(), 10000))
        std::printf("note pwdform the window was not reported exposed; timing it anyway.\n");
    Form1->widget()->activateWindow();
    QCoreApplication::processEvents();

    // Each round types the password one character at a time into an empty
    // field; the last character unlocks the new-password fields.
    const QString password = QStringLiteral("Varnok");
    std::vector<double> keystrokes;
    int wrongStates = 0;
    for (int round = 0; round < rounds + 1; ++round) {
        Form1->Edit1->SetText(QString());
        Form1->Edit1->SetFocus();
        QCoreApplication::processEvents();
        for (qsizetype i = 0; i < password.size(); ++i) {
            const long long started = monotonicNs();
            QTest::keyClick(edit, password.at(i).toLatin1());
            const bool unlocked = Form1->Edit2->Enabled() && Form1->Label3->Enabled();
            const long long finished = monotonicNs();
            if (unlocked != (i == password.size() - 1))
                ++wrongStates;
            if (round > 0)
                keystrokes.push_back(double(finished - started) / 1e6);
        }
    }

    // The same check straight through libsodium, on the same stored hash.
    const QSettings settings(QStringLiteral(PWDFORM_CONFIGURATION), QSettings::IniFormat);
    const QByteArray hash = settings.value(QStringLiteral("Password/Hash")).toString().toUtf8();
    std::vector<double> checks;
    for (size_t i = 0; i < keystrokes.size(); ++i) {
        const long long started = monotonicNs();
        const int result = crypto_pwhash_str_verify(hash.constData(), "Varno", 5);
        checks.push_back(double(monotonicNs() - started) / 1e6);
        if (result == 0)
            ++wrongStates;
    }

    std::printf("figure pwdform_key_ms_median layer %.2f\n", bench::median(keystrokes));
    std::printf("figure pwdform_key_ms_p99 layer %.2f\n", bench::percentile(keystrokes, 0.99));
    std::printf("figure pwdform_key_ms_median bare %.2f\n", bench::median(checks));
    std::printf("figure pwdform_key_ms_p99 bare %.2f\n", bench::percentile(checks, 0.99));
    std::printf("note pwdform keystroke on %s: %zu keystrokes timed after one warm-up round, against the hash check "
                "alone; %d wrong states.\n",
        qPrintable(QGuiApplication::platformName()), keystrokes.size(), wrongStates);
    std::fflush(stdout);
    std::_Exit(0);
}
