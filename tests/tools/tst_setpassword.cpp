/*
 * Runs the setpassword executable in two ways, with the password piped to its standard input and
 * on a pseudo-terminal where prompts are answered with typed keys. What it writes is judged by its
 * exact text and by pwdformSays(), which loads the file through ExpectedPassword and checks a
 * password against it. The refusal tests compare folder listings, and where a file already exists
 * its content, before and after. The last test runs the README's shell command and passes its hash
 * through the same check. libsodium is initialised once, before the other tests, as that last one
 * calls it directly.
 */
#include "ExpectedPassword.h"
#include "core/Exception.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    int exitCode = -1; // -1: it did not end normally
    QByteArray output;
    QByteArray errors;
};

// setpassword run as a script would run it, the password on its standard
// input, in `folder` as its working folder.
Run run(const QStringList& arguments, const QByteArray& input, const QString& folder = {})
{
    QProcess process;
    // An empty folder, the default, leaves the child in the test's own working folder.
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(SETPASSWORD_PATH), arguments);
    process.write(input);
    // Ends the input once the written bytes are through. Without it, a program waiting for more
    // input or for its end would block until the wait below gives up.
    process.closeWriteChannel();
    Run result;
    if (process.waitForFinished() && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

// Everything in `folder`, hidden files included: a file left half-made
// beside the configuration shows here.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What pwdform says of the configuration at `path` for `password`: nothing
// when it reads the file and the password matches.
QString pwdformSays(const QString& path, const QString& password)
{
    // An unreadable configuration arrives as an exception and a wrong password as a verdict. Both
    // become text here, so a caller only has to ask whether the answer is empty.
    try {
        const ExpectedPassword expected = ExpectedPassword::FromFile(path);
        const ExpectedPassword::Verdict verdict = expected.Check(password.toUtf8());
        switch (verdict.outcome) {
        case ExpectedPassword::Outcome::Match: return {};
        case ExpectedPassword::Outcome::Mismatch: return u"the password does not match"_s;
        case ExpectedPassword::Outcome::Failed: return verdict.failure;
        }
        // Reached only for an outcome outside the three cases above.
        return {};
    } catch (const Exception& e) {
        return e.Message();
    }
}

// Gives a null array when the file cannot be opened, so a missing file and an empty one look alike
// to a caller that compares contents.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces any content the file had. Inside this namespace the name hides the system call, which
// is why runOnTerminal() writes ::write.
bool write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

struct TerminalRun {
    int status = -1; // as waitpid gives it; -1: it had to be killed
    QByteArray output;
    bool echoAfter = false;
};

// setpassword on a terminal of its own, as a user runs it: each step waits
// for a prompt to appear and then types keys, Ctrl+C ("\x03") included.
TerminalRun runOnTerminal(const QString& path, const QByteArrayList& steps)
{
    // `user` is the side of the pseudo-terminal where a person would sit: bytes written to it
    // count as typed keys, and bytes read from it are what the screen would show. `terminal` is
    // the side the program gets as its three standard streams.
    TerminalRun result;
    int terminal = -1;
    int user = -1;
    if (openpty(&user, &terminal, nullptr, nullptr, nullptr) != 0)
        return result;
    const QByteArray program = QByteArrayLiteral(SETPASSWORD_PATH);
    // Both strings are made before fork(), so that the child has nothing to do but make system
    // calls until it becomes setpassword.
    const QByteArray argument = QFile::encodeName(path);
    const pid_t child = fork();
    if (child == 0) {
        // A new session has no controlling terminal, which the next call needs in order to assign
        // this one. Only with a controlling terminal does a typed Ctrl+C become a SIGINT for the
        // program.
        setsid();
        ioctl(terminal, TIOCSCTTY, 0);
        dup2(terminal, STDIN_FILENO);
        dup2(terminal, STDOUT_FILENO);
        dup2(terminal, STDERR_FILENO);
        close(terminal);
        close(user);
        execl(program.constData(), program.constData(), argument.constData(), static_cast<char*>(nullptr));
        // Reached only if execl() fails. _exit() leaves without running the exit handlers or
        // flushing the buffers that the child copied from the test process.
        _exit(127);
    }
    // Generous: it only matters when the program hangs.
    const QDeadlineTimer deadline(30000);
    // Waits up to `waitMs` for output and takes one piece of at most 256 bytes. It returns quietly
    // when nothing comes, so the loops below use it both as their pause and to keep the program
    // from blocking on a full terminal buffer.
    const auto readSome = [&](int waitMs) {
        pollfd ready{user, POLLIN, 0};
        if (poll(&ready, 1, waitMs) > 0 && (ready.revents & POLLIN)) {
            char buffer[256];
            const ssize_t got = read(user, buffer, sizeof buffer);
            if (got > 0)
                result.output.append(buffer, got);
        }
    };
    // Steps come in pairs, a prompt and the keys that answer it. A failed fork() gives -1, which
    // skips this loop and the waiting after it and leaves the status at -1.
    for (qsizetype i = 0; i + 1 < steps.size() && child > 0; i += 2) {
        // The wait ends when the prompt is there, time is up or the child has ended. The search
        // covers all output so far, so a prompt must differ from the earlier ones, or its keys
        // would be sent too soon.
        while (!result.output.contains(steps[i]) && !deadline.hasExpired() && waitpid(child, nullptr, WNOHANG) == 0)
            readSome(50);
        if (!result.output.contains(steps[i]))
            break;
        if (::write(user, steps[i + 1].constData(), size_t(steps[i + 1].size())) != steps[i + 1].size())
            break;
    }
    int status = 0;
    pid_t ended = 0;
    // waitpid() gives 0 while the child still runs, and reading in between collects what it prints
    // on its way out.
    while (child > 0 && (ended = waitpid(child, &status, WNOHANG)) == 0 && !deadline.hasExpired())
        readSome(50);
    // `ended` is still 0 only when the deadline has passed. The second waitpid() collects the
    // killed child, and the status stays -1 to tell the test.
    if (child > 0 && ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    } else if (ended == child) {
        result.status = status;
    }
    // Takes output that came between the last read and the child's end, without waiting.
    readSome(0);
    termios after{};
    // The test kept its own descriptor of the terminal open, so the settings the program left
    // behind can still be read after it has ended.
    result.echoAfter = tcgetattr(terminal, &after) == 0 && (after.c_lflag & ECHO);
    close(user);
    close(terminal);
    return result;
}

// Six Cyrillic letters of two bytes each, a space and a digit: 14 bytes in UTF-8 for 8 characters,
// so a mix-up of encodings or lengths would show.
const QByteArray Password = "Пароль 1";

} // namespace

class tst_SetPassword : public QObject {
    Q_OBJECT

private slots:
    // sodium_init() returns 1 when the library was already initialised, which is as good as 0;
    // only a negative result is a failure.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void writesAFilePwdformAccepts_data();
    void writesAFilePwdformAccepts();
    void refusesAndChangesNothing_data();
    void refusesAndChangesNothing();
    void options_data();
    void options();
    void onATerminal_data();
    void onATerminal();
    void readmeRecipeForTheArgon2Command();
};

void tst_SetPassword::writesAFilePwdformAccepts_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("input");

    const QByteArray shipped = readAll(QStringLiteral(SHIPPED_CONFIGURATION));
    // Had the shipped file not been found, its null content would turn the row that uses it into a
    // second "no file yet".
    QVERIFY(shipped.contains("Hash="));
    // A null content stands for no file at all.
    QTest::newRow("no file yet") << QByteArray() << Password + '\n';
    QTest::newRow("the shipped file") << shipped << Password + '\n';
    QTest::newRow("no line end") << QByteArray() << Password;
    QTest::newRow("CR LF line end") << QByteArray() << Password + "\r\n";
    QTest::newRow("more lines after the first") << QByteArray() << Password + "\nsecond\n";
    // Each of these made QSettings report a format error after it had
    // rewritten the file.
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + shipped << Password + '\n';
    QTest::newRow("a line without =") << "[Password]\nnonsense\n" + shipped.mid(shipped.indexOf("Hash="))
                                      << Password + '\n';
    QTest::newRow("a section not closed") << "[Password\nHash=x\n"_ba << Password + '\n';
    QTest::newRow("Hash given twice") << shipped + "Hash=x\n" << Password + '\n';
}

void tst_SetPassword::writesAFilePwdformAccepts()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, input);
    QTemporaryDir folder;
    const QString ini = folder.filePath(u"pwdform.ini"_s);
    if (!before.isNull())
        QVERIFY(write(ini, before));

    const Run first = run({ini}, input);
    QVERIFY2(first.exitCode == 0, first.errors.constData());
    // Even with exit code 0, a message under the program's own name on the standard error fails
    // the row.
    QVERIFY2(!first.errors.contains("setpassword:"), first.errors.constData());
    QCOMPARE(entries(folder.path()), QStringList{u"pwdform.ini"_s});
    const QString said = pwdformSays(ini, QString::fromUtf8(Password));
    QVERIFY2(said.isEmpty(), qPrintable(said));
    // The same password with a small first letter must be refused, which shows that the match
    // above was a real comparison.
    QVERIFY(!pwdformSays(ini, u"пароль 1"_s).isEmpty());
    const QByteArray written = readAll(ini);
    QVERIFY(!written.contains(Password));
    // Describes the whole file, from the section line to the single Hash line, so nothing of an
    // earlier content, such as a stray line or a second Hash, may remain.
    const QRegularExpression shape(
        u"^\\[Password\\]\nHash=\"\\$argon2id\\$v=19\\$m=(\\d+),t=(\\d+),p=1\\$[^\"\n]+\"\n$"_s);
    const QRegularExpressionMatch match = shape.match(QString::fromLatin1(written));
    QVERIFY2(match.hasMatch(), written.constData());
    // The m field counts KiB: 19 * 1024 is 19456, the same memory cost that the README's recipe
    // must give in the last test.
    QVERIFY(match.captured(1).toInt() >= 19 * 1024);
    QVERIFY(match.captured(2).toInt() >= 2);

    // The same password again gets a fresh salt.
    QCOMPARE(run({ini}, input).exitCode, 0);
    QVERIFY(readAll(ini) != written);
    QVERIFY(pwdformSays(ini, QString::fromUtf8(Password)).isEmpty());
}

void tst_SetPassword::refusesAndChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("said");

    QTest::newRow("empty password") << u"pwdform.ini"_s << "\n"_ba
                                    << "the password is empty"_ba;
    // No line at all is told apart from the empty line of the row above, by a message of its own.
    QTest::newRow("no input") << u"pwdform.ini"_s << ""_ba
                              << "no password on the standard input"_ba;
    QTest::newRow("a CR alone") << u"pwdform.ini"_s << "\r\n"_ba
                                << "the password is empty"_ba;
    QTest::newRow("not UTF-8") << u"pwdform.ini"_s << "Varnok\xFF\n"_ba
                               << "not UTF-8 text"_ba;
    QTest::newRow("a tab") << u"pwdform.ini"_s << "Var\tnok\n"_ba
                           << "control character"_ba;
    // A CR counts as part of the line end only directly before the LF; elsewhere it is a control
    // character like the tab.
    QTest::newRow("a CR inside") << u"pwdform.ini"_s << "Var\rnok\n"_ba
                                 << "control character"_ba;
    QTest::newRow("missing folder") << u"missing/pwdform.ini"_s << Password + '\n' << "does not exist"_ba;
    QTest::newRow("a folder in its place") << u"folder"_s << Password + '\n' << "is a folder"_ba;
}

void tst_SetPassword::refusesAndChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, said);
    QTemporaryDir folder;
    // Made for every row, though one row alone names it as its target. It is therefore in the
    // listing taken before the run, and must still be empty after it.
    QVERIFY(QDir(folder.path()).mkdir(u"folder"_s));
    const QByteArray shipped = readAll(QStringLiteral(SHIPPED_CONFIGURATION));
    QVERIFY(write(folder.filePath(u"pwdform.ini"_s), shipped));
    const QStringList before = entries(folder.path());

    const Run refused = run({folder.filePath(file)}, input);
    // Exactly 1, as a refused password or path is told apart from a wrong command line, for which
    // options() expects 2.
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(
        refused.errors.contains(said) && refused.errors.contains("nothing was changed"), refused.errors.constData());
    QCOMPARE(entries(folder.path()), before);
    QCOMPARE(readAll(folder.filePath(u"pwdform.ini"_s)), shipped);
    QVERIFY(entries(folder.filePath(u"folder"_s)).isEmpty());
}

void tst_SetPassword::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("said");

    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << "pwdform.ini"_ba;
    QTest::newRow("-h") << QStringList{u"-h"_s} << 0 << "pwdform.ini"_ba;
    QTest::newRow("an unknown option") << QStringList{u"--force"_s} << 2 << "Unknown option 'force'"_ba;
    QTest::newRow("no file") << QStringList{} << 2 << "pwdform.ini"_ba;
    QTest::newRow("two files") << QStringList{u"a.ini"_s, u"b.ini"_s} << 2 << "pwdform.ini"_ba;
    // One argument that is empty, unlike the "no file" row, which passes none.
    QTest::newRow("an empty name") << QStringList{QString()} << 2 << "pwdform.ini"_ba;
}

// Options are never taken as the file's name, and nothing is written.
void tst_SetPassword::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, said);
    QTemporaryDir folder;
    // The folder is the working folder here, so a file created under a relative name such as
    // a.ini, or under an option's name, would show up in the listing below.
    const Run result = run(arguments, Password + '\n', folder.path());
    QCOMPARE(result.exitCode, exitCode);
    // Help that was asked for belongs on the standard output, a complaint about the arguments on
    // the standard error.
    QVERIFY2((exitCode == 0 ? result.output : result.errors).contains(said), result.output + result.errors);
    QCOMPARE(entries(folder.path()), QStringList());
}

void tst_SetPassword::onATerminal_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArrayList>("steps");
    QTest::addColumn<int>("ending"); // the exit code, or minus the signal that ended it
    QTest::addColumn<QByteArray>("said");

    const QByteArray first = "New password: ";
    const QByteArray again = "Again: ";
    const QByteArray line = Password + '\n';
    QTest::newRow("the same twice") << u"pwdform.ini"_s << QByteArrayList{first, line, again, line} << 0
                                    << "The password hash is in"_ba;
    QTest::newRow("two entries that differ")
        << u"pwdform.ini"_s << QByteArrayList{first, line, again, "other\n"} << 1 << "the two entries differ"_ba;
    // Ctrl+D on an empty line makes the terminal report the end of input.
    QTest::newRow("Ctrl+D") << u"pwdform.ini"_s << QByteArrayList{first, "\x04"} << 1 << "no password was entered"_ba;
    // Part of a password is typed first, so the row also shows that an entry broken off halfway is
    // not echoed.
    QTest::newRow("Ctrl+C at the first prompt")
        << u"pwdform.ini"_s << QByteArrayList{first, "Паро\x03"} << -SIGINT << QByteArray();
    QTest::newRow("Ctrl+C at the second prompt")
        << u"pwdform.ini"_s << QByteArrayList{first, line, again, "\x03"} << -SIGINT << QByteArray();
    // Nothing is asked when the file cannot be written.
    QTest::newRow("missing folder") << u"missing/pwdform.ini"_s << QByteArrayList{} << 1 << "does not exist"_ba;
}

void tst_SetPassword::onATerminal()
{
    QFETCH(QString, file);
    QFETCH(QByteArrayList, steps);
    QFETCH(int, ending);
    QFETCH(QByteArray, said);
    QTemporaryDir folder;
    const QString ini = folder.filePath(file);

    const TerminalRun result = runOnTerminal(ini, steps);
    QVERIFY2(result.status != -1, result.output.constData());
    if (ending >= 0) {
        QVERIFY2(WIFEXITED(result.status) && WEXITSTATUS(result.status) == ending, result.output.constData());
    } else {
        // The signal itself must have ended the program. A handler that tidied up and then exited
        // with a code of its own would fail here.
        QVERIFY2(WIFSIGNALED(result.status) && WTERMSIG(result.status) == -ending, result.output.constData());
    }
    QVERIFY2(result.output.contains(said), result.output.constData());
    // Holds for the interrupted runs too: echo has to be back on even when Ctrl+C ended the
    // program at a prompt.
    QVERIFY(result.echoAfter);
    // What was typed was not shown.
    QVERIFY2(!result.output.contains("Паро") && !result.output.contains("other"), result.output.constData());
    if (steps.isEmpty())
        QVERIFY2(!result.output.contains("New password"), result.output.constData());
    if (ending == 0) {
        const QString said = pwdformSays(ini, QString::fromUtf8(Password));
        QVERIFY2(said.isEmpty(), qPrintable(said));
    } else {
        // The folder started empty, so a run that failed or was interrupted must leave neither a
        // configuration nor a temporary file.
        QCOMPARE(entries(folder.path()), QStringList());
    }
}

// The README's way to make a hash with the argon2 command instead, run as
// it is written there, with the shipped password.
void tst_SetPassword::readmeRecipeForTheArgon2Command()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"argon2"_s).isEmpty(),
        "the argon2 command is missing: install the Debian package argon2 (see debian-packages.txt)");
    const QStringList lines = QString::fromUtf8(readAll(QStringLiteral(README_PATH))).split(u'\n');
    const QRegularExpression recipe(u"'Varnok'.*\\|\\s*argon2 "_s);
    const auto found
        = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return recipe.match(l).hasMatch(); });
    QVERIFY2(found != lines.end(), "the README has no line ... 'Varnok' | argon2 ...");

    QByteArrayList hashes;
    for (int i = 0; i < 2; ++i) {
        QProcess shell;
        // The line goes to the shell whole, as its pipe needs one. It runs twice because a salt
        // written into the recipe would give the same hash both times.
        shell.start(u"sh"_s, {u"-c"_s, *found});
        QVERIFY(shell.waitForFinished());
        QVERIFY2(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0, shell.readAllStandardError());
        hashes.append(shell.readAllStandardOutput().trimmed());
    }
    QVERIFY2(hashes[0] != hashes[1], "the recipe does not make a fresh salt");
    const QByteArray& hash = hashes[0];
    // The length 6 covers the password without a line end, so a recipe that also fed a newline to
    // argon2 would fail here.
    QVERIFY2(crypto_pwhash_str_verify(hash.constData(), "Varnok", 6) == 0, hash.constData());
    QVERIFY(hash.startsWith("$argon2id$v=19$m=19456,t=2,p=1$"));
    // Pasted after Hash= as it is printed.
    QTemporaryDir folder;
    const QString ini = folder.filePath(u"pwdform.ini"_s);
    // The hash goes in without quotes, unlike in the files setpassword writes, so this also checks
    // that the unquoted form is read whole, commas included.
    QVERIFY(write(ini, "[Password]\nHash=" + hash + '\n'));
    const QString said = pwdformSays(ini, u"Varnok"_s);
    QVERIFY2(said.isEmpty(), qPrintable(said));
}

QTEST_GUILESS_MAIN(tst_SetPassword)
#include "tst_setpassword.moc"
