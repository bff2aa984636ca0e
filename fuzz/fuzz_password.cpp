// Reads arbitrary bytes as pwdform's configuration and, when it yields an
// expected password, checks a password against it.

#include "ExpectedPassword.h"

#include "core/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <sodium.h>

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
    if (password.MemoryKiB() > 65536 || password.Passes() > 4)
        return 0;
    // The password typed is the configuration's last line, so that the
    // fuzzer can also reach a match.
    const QByteArray typed = bytes.mid(bytes.lastIndexOf('\n') + 1);
    const ExpectedPassword::Verdict verdict = password.Check(typed);
    // At these costs nothing refuses the memory, so a check always runs, and
    // it agrees with libsodium's own check of the hash as stored.
    if (verdict.outcome == ExpectedPassword::Outcome::Failed)
        __builtin_trap();
    const QVariant value
        = QSettings(configurationPath, QSettings::IniFormat).value(QLatin1StringView(ExpectedPassword::Key));
    const QByteArray hash
        = (value.metaType() == QMetaType::fromType<QStringList>() ? value.toStringList().join(u',') : value.toString())
              .trimmed()
              .toUtf8();
    const bool libsodiumMatches
        = crypto_pwhash_str_verify(hash.constData(), typed.constData(), quint64(typed.size())) == 0;
    if (libsodiumMatches != (verdict.outcome == ExpectedPassword::Outcome::Match))
        __builtin_trap();
    return 0;
}
