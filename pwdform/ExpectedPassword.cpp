#include "ExpectedPassword.h"

#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const QString& path, const QString& what)
{
    throw Exception(u"The expected password cannot be read from %1: %2"_s.arg(QDir::toNativeSeparators(path), what));
}

bool isArgon2Hash(const QByteArray& hash)
{
    // libsodium reads the hash as a C string: a NUL would hide what follows.
    if (hash.size() >= qsizetype(crypto_pwhash_STRBYTES) || hash.contains('\0'))
        return false;
    if (!hash.startsWith("$argon2id$") && !hash.startsWith("$argon2i$"))
        return false;
    // Decoding the whole string is how libsodium tells a well-formed one;
    // the costs asked for here do not matter.
    return crypto_pwhash_str_needs_rehash(
               hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != -1;
}

// The costs a well-formed hash asks of every check: the "m=" (KiB of
// memory) and "t=" (passes) of its parameters, the first field that
// begins "m=" ("$argon2id$v=19$m=19456,t=2,p=1$salt$hash").
struct Costs {
    quint64 memoryKiB = 0;
    quint64 passes = 0;
};

Costs costsOf(const QByteArray& hash)
{
    Costs costs;
    for (const QByteArray& field : hash.split('$')) {
        if (!field.startsWith("m="))
            continue;
        for (const QByteArray& parameter : field.split(',')) {
            if (parameter.startsWith("m="))
                costs.memoryKiB = parameter.mid(2).toULongLong();
            else if (parameter.startsWith("t="))
                costs.passes = parameter.mid(2).toULongLong();
        }
        break;
    }
    return costs;
}

} // namespace

ExpectedPassword ExpectedPassword::FromFile(const QString& path)
{
    if (sodium_init() < 0)
        throw Exception(u"The password library cannot be started"_s);
    const QFileInfo info(path);
    if (!info.exists())
        fail(path, u"the file does not exist"_s);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        fail(path, u"the file cannot be read"_s);
    file.close();

    const QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        fail(path, u"the file is not a valid INI file"_s);
    const QString setting = u"the setting Hash in the section [Password]"_s;
    const QVariant value = settings.value(QLatin1StringView(Key));
    if (!value.isValid())
        fail(path, setting + u" is missing"_s);
    // An unquoted hash holds commas, which QSettings reads as a list.
    const QString text
        = value.metaType() == QMetaType::fromType<QStringList>() ? value.toStringList().join(u',') : value.toString();
    if (text.trimmed().isEmpty())
        fail(path, setting + u" is empty"_s);
    ExpectedPassword result;
    result.m_hash = text.trimmed().toUtf8();
    if (!isArgon2Hash(result.m_hash))
        fail(path, setting + u" is not an Argon2 password hash"_s);
    // Every keystroke in the form costs one check: a hash that asks for
    // more would stall or exhaust the machine at each one.
    const Costs costs = costsOf(result.m_hash);
    if (costs.memoryKiB > MaxMemoryKiB)
        fail(path,
            setting
                + u" asks for %1 KiB of memory for each check, more than the %2 KiB allowed"_s.arg(costs.memoryKiB)
                      .arg(MaxMemoryKiB));
    if (costs.passes > MaxPasses)
        fail(path,
            setting
                + u" asks for %1 passes for each check, more than the %2 allowed"_s.arg(costs.passes).arg(MaxPasses));
    return result;
}

bool ExpectedPassword::Matches(const QString& text) const
{
    if (m_hash.isEmpty())
        return false;
    QByteArray typed = text.toUtf8();
    const bool matches = crypto_pwhash_str_verify(m_hash.constData(), typed.constData(), quint64(typed.size())) == 0;
    sodium_memzero(typed.data(), size_t(typed.size()));
    return matches;
}
