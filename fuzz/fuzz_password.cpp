// Reads arbitrary bytes as pwdform's configuration and, when it yields an
// expected password, checks a password against it.

#include "ExpectedPassword.h"

#include "core/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdint>

namespace {
QString configurationPath;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    configurationPath
        = QDir::temp().filePath(QStringLiteral("fuzz_password-%1.ini").arg(QCoreApplication::applicationPid()));
    std::atexit([] { QFile::remove(configurationPath); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(configurationPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    ExpectedPassword password;
    try {
        password = ExpectedPassword::FromFile(configurationPath);
    } catch (const Exception&) {
        return 0;
    }
    // The check is libsodium's own, at the costs the hash asks for: one
    // allowed but costly (1 GiB, 8 passes) takes seconds, which would read as
    // a hang here, so only hashes of modest costs are checked.
    static const QRegularExpression costs(QStringLiteral("\\$m=(\\d+),t=(\\d+),"));
    const QRegularExpressionMatch match = costs.match(QString::fromLatin1(bytes));
    if (!match.hasMatch() || match.captured(1).toULongLong() > 65536 || match.captured(2).toULongLong() > 4)
        return 0;
    // The password typed is the configuration's last line, so that the
    // fuzzer can also reach a match.
    const QByteArray typed = bytes.mid(bytes.lastIndexOf('\n') + 1);
    (void)password.Matches(QString::fromUtf8(typed));
    return 0;
}
