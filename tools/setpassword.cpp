// Sets the password pwdform expects: reads it twice without echo, hashes it
// with Argon2id at a fixed cost and writes the hash into the INI file given,
// under [Password] Hash. The password itself is written nowhere.
//
//   setpassword <pwdform.ini>
//
// Without a terminal on its standard input it reads the password once, from
// the first line there, so that it can be scripted.

#include <QCoreApplication>
#include <QSettings>

#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Argon2id with 19 MiB and two passes: a check costs a few tens of
// milliseconds, which the form pays once per keystroke.
constexpr unsigned long long Passes = 2;
constexpr size_t Memory = 19 * 1024 * 1024;

bool readLine(std::string& line)
{
    line.clear();
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        if (c == '\n')
            return true;
        line.push_back(char(c));
    }
    return !line.empty();
}

// Reads one line from the terminal with echo off, after a prompt on the
// standard error stream.
bool readHidden(const char* prompt, std::string& line)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    const bool read = readLine(line);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
    return read;
}

void wipe(std::string& text)
{
    sodium_memzero(text.data(), text.size());
    text.clear();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <pwdform.ini>\n", argv[0]);
        return 2;
    }
    if (sodium_init() < 0) {
        std::fputs("setpassword: the password library cannot be started\n", stderr);
        return 1;
    }
    std::string password;
    if (isatty(STDIN_FILENO)) {
        std::string again;
        const bool read = readHidden("New password: ", password) && readHidden("Again: ", again);
        const bool same = read && password == again;
        wipe(again);
        if (!same) {
            wipe(password);
            std::fputs("setpassword: the two entries differ; nothing was changed\n", stderr);
            return 1;
        }
    } else if (!readLine(password)) {
        std::fputs("setpassword: no password on the standard input; nothing was changed\n", stderr);
        return 1;
    }
    if (password.empty()) {
        std::fputs("setpassword: the password is empty; nothing was changed\n", stderr);
        return 1;
    }

    char hash[crypto_pwhash_STRBYTES];
    const int hashed = crypto_pwhash_str(hash, password.data(), password.size(), Passes, Memory);
    wipe(password);
    if (hashed != 0) {
        std::fputs("setpassword: out of memory while hashing; nothing was changed\n", stderr);
        return 1;
    }

    QCoreApplication application(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Password/Hash"), QString::fromLatin1(hash));
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        std::fprintf(stderr, "setpassword: %s cannot be written\n", argv[1]);
        return 1;
    }
    std::fprintf(stderr, "The password hash is in %s.\n", argv[1]);
    return 0;
}
