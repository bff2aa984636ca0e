// Sets the password pwdform expects: reads it twice without echo, hashes it
// with Argon2id at a fixed cost and writes the hash into the INI file given,
// under [Password] Hash. The password itself is written nowhere.
//
//   setpassword <pwdform.ini>
//
// Without a terminal on its standard input it reads the password once, from
// the first line there (a CR before its line end is not part of it), so that
// it can be scripted.
//
// The file is written anew, whatever it held before: pwdform reads nothing
// else from it. The new file is written beside the old one and then put in
// its place, so that an interrupted run leaves the old file as it was. The
// file is opened for writing before the password is asked for, and a missing
// folder is an error, not something to create.

#include <QByteArrayView>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <sodium.h>

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Argon2id with 19 MiB and two passes: a check costs a few tens of
// milliseconds, which the form pays once per keystroke.
constexpr unsigned long long Passes = 2;
constexpr size_t Memory = 19 * 1024 * 1024;

// The signals that end the program from the terminal or the system. They
// are blocked for the whole run and let in only while it waits for input,
// so that wherever one arrives the terminal is restored and the half-made
// file removed before the program ends of it.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
volatile sig_atomic_t caughtSignal = 0;

extern "C" void noteSignal(int signal)
{
    caughtSignal = signal;
}

// Blocks the ending signals and returns the mask to wait for input under.
// A signal the program was started with ignored stays ignored.
sigset_t holdEndingSignals()
{
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : EndingSignals)
        sigaddset(&ending, signal);
    sigset_t waiting;
    sigprocmask(SIG_BLOCK, &ending, &waiting);
    struct sigaction noting {};
    noting.sa_handler = noteSignal;
    noting.sa_mask = ending;
    for (const int signal : EndingSignals) {
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler != SIG_IGN)
            sigaction(signal, &noting, nullptr);
    }
    return waiting;
}

// The ending signal that has arrived, or is waiting to, or 0.
int endingSignal()
{
    if (caughtSignal != 0)
        return caughtSignal;
    sigset_t pending;
    sigpending(&pending);
    for (const int signal : EndingSignals) {
        if (sigismember(&pending, signal) == 1)
            return signal;
    }
    return 0;
}

// Ends the program of `signal`, as it would have ended without the handler,
// so that the shell sees the interruption.
[[noreturn]] void endOf(int signal)
{
    ::signal(signal, SIG_DFL);
    raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + signal);
}

enum class Input { Line, End, Interrupted, Failed };

// Reads one line from the standard input a byte at a time, so that nothing
// after it is taken and no copy of the password stays in a buffer. The line
// end, "\n" or "\r\n", is not part of the line.
Input readLine(std::string& line, const sigset_t& waiting)
{
    line.clear();
    for (;;) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (ppoll(&input, 1, nullptr, &waiting) < 0) {
            if (errno != EINTR)
                return Input::Failed;
            if (endingSignal() != 0)
                return Input::Interrupted;
            continue;
        }
        char c = 0;
        const ssize_t read = ::read(STDIN_FILENO, &c, 1);
        if (read < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return Input::Failed;
        }
        if (read == 0 || c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return read == 0 && line.empty() ? Input::End : Input::Line;
        }
        line.push_back(c);
    }
}

// Echo is off on the terminal for the guard's life. It goes off before any
// prompt is shown, so that nothing typed after the prompt is echoed.
class EchoOff {
public:
    EchoOff()
    {
        m_restore = tcgetattr(STDIN_FILENO, &m_saved) == 0;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        if (m_restore)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff()
    {
        if (m_restore)
            tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios m_saved{};
    bool m_restore = false;
};

Input readHidden(const char* prompt, std::string& line, const sigset_t& waiting)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    const Input read = readLine(line, waiting);
    std::fputs("\n", stderr);
    return read;
}

void wipe(std::string& text)
{
    sodium_memzero(text.data(), text.size());
    text.clear();
}

void say(const QString& message)
{
    std::fprintf(stderr, "setpassword: %s\n", qPrintable(message));
}

// What is wrong with `password` as one a user can type into pwdform's field,
// or nothing.
QString faultOf(const std::string& password)
{
    if (password.empty())
        return u"the password is empty"_s;
    if (!QByteArrayView(password.data(), qsizetype(password.size())).isValidUtf8())
        return u"the password is not UTF-8 text"_s;
    for (const char c : password) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return u"the password holds a control character, which cannot be typed into the form"_s;
    }
    return {};
}

// The exit status of a run that ends normally.
constexpr int Written = 0;
constexpr int Refused = 1;
constexpr int Misused = 2;

int setPassword(const QString& path, const sigset_t& waiting)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo target(path);
    if (!target.absoluteDir().exists()) {
        say(u"the folder %1 does not exist; nothing was changed"_s.arg(
            QDir::toNativeSeparators(target.absolutePath())));
        return Refused;
    }
    if (target.isDir()) {
        say(u"%1 is a folder; nothing was changed"_s.arg(shown));
        return Refused;
    }
    // Opening makes the new file beside the old one: whether it can be
    // written is known before anyone types a password.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        say(u"%1 cannot be written (%2); nothing was changed"_s.arg(shown, file.errorString()));
        return Refused;
    }

    std::string password;
    if (isatty(STDIN_FILENO)) {
        std::string again;
        Input read = Input::Failed;
        {
            const EchoOff quiet;
            read = readHidden("New password: ", password, waiting);
            if (read == Input::Line)
                read = readHidden("Again: ", again, waiting);
        }
        const bool same = password == again;
        wipe(again);
        if (read == Input::Interrupted) {
            wipe(password);
            return Refused;
        }
        if (read != Input::Line) {
            wipe(password);
            say(u"no password was entered; nothing was changed"_s);
            return Refused;
        }
        if (!same) {
            wipe(password);
            say(u"the two entries differ; nothing was changed"_s);
            return Refused;
        }
    } else {
        const Input read = readLine(password, waiting);
        if (read == Input::Interrupted) {
            wipe(password);
            return Refused;
        }
        if (read != Input::Line) {
            wipe(password);
            say(u"no password on the standard input; nothing was changed"_s);
            return Refused;
        }
    }
    if (const QString fault = faultOf(password); !fault.isEmpty()) {
        wipe(password);
        say(fault + u"; nothing was changed"_s);
        return Refused;
    }

    char hash[crypto_pwhash_STRBYTES];
    const int hashed = crypto_pwhash_str(hash, password.data(), password.size(), Passes, Memory);
    wipe(password);
    if (hashed != 0) {
        say(u"out of memory while hashing; nothing was changed"_s);
        return Refused;
    }
    if (endingSignal() != 0)
        return Refused;

    // Quoted, since QSettings reads an unquoted value with commas as a list.
    file.write("[Password]\nHash=\"" + QByteArray(hash) + "\"\n");
    if (endingSignal() != 0 || !file.commit()) {
        if (endingSignal() == 0)
            say(u"%1 cannot be written (%2); nothing was changed"_s.arg(shown, file.errorString()));
        return Refused;
    }
    std::fprintf(stderr, "The password hash is in %s.\n", qPrintable(shown));
    return Written;
}

} // namespace

int main(int argc, char** argv)
{
    const sigset_t waiting = holdEndingSignals();
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Sets the password pwdform expects: asks for it twice without echo, or reads the first line of "
        "the standard input when that is not a terminal, and writes its Argon2id hash into the file."_s);
    parser.addPositionalArgument(u"pwdform.ini"_s, u"The configuration file to write."_s);
    const QCommandLineOption help = parser.addHelpOption();
    if (!parser.parse(application.arguments())) {
        say(parser.errorText());
        std::fputs(qPrintable(parser.helpText()), stderr);
        return Misused;
    }
    if (parser.isSet(help))
        parser.showHelp(Written);
    if (parser.positionalArguments().size() != 1 || parser.positionalArguments().constFirst().isEmpty()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return Misused;
    }
    if (sodium_init() < 0) {
        say(u"the password library cannot be started"_s);
        return Refused;
    }
    const int status = setPassword(parser.positionalArguments().constFirst(), waiting);
    if (const int signal = endingSignal(); signal != 0)
        endOf(signal);
    return status;
}
