#include "ExpectedPassword.h"

#include "core/Exception.h"
#include "core/FileName.h"

#include <QDir>
#include <QScopeGuard>
#include <QSettings>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The length of the tag and of the salt in every hash libsodium writes;
// the check computes a tag of this length from the typed text.
constexpr qsizetype TagBytes = 32;
constexpr qsizetype SaltBytes = crypto_pwhash_SALTBYTES;

[[noreturn]] void fail(const QString& path, const QString& what)
{
    throw Exception(u"The expected password cannot be read from %1: %2"_s.arg(QDir::toNativeSeparators(path), what));
}

// The whole file, at most ExpectedPassword::MaxFileBytes of it. It is
// opened without waiting, so that a FIFO or a device in its place cannot
// hold up the start, and it must be a regular file.
QByteArray readConfiguration(const QString& path)
{
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail(path, errno == ENOENT ? u"the file does not exist"_s : u"the file cannot be read"_s);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        fail(path, u"the file cannot be read"_s);
    const qint64 limit = ExpectedPassword::MaxFileBytes;
    if (status.st_size > limit)
        fail(path, u"the file is %1 bytes long, more than the %2 bytes allowed"_s.arg(status.st_size).arg(limit));
    // One byte more than allowed is asked for, to notice a file that grew.
    QByteArray bytes(limit + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < bytes.size()) {
        const ssize_t read = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            fail(path, u"the file cannot be read"_s);
        if (read == 0)
            break;
        size += read;
    }
    if (size > limit)
        fail(path, u"the file is larger than the %1 bytes allowed"_s.arg(limit));
    bytes.truncate(size);
    return bytes;
}

bool writeAll(int fd, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(fd, bytes.data(), size_t(bytes.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
}

// A key or section name as QSettings reads it from an INI file: a
// backslash stands for a slash, %XX and %UXXXX for the character of that
// hexadecimal code.
QString unescapedIniKey(QByteArrayView key)
{
    const QString text = QString::fromUtf8(key);
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            result += u'/';
            continue;
        }
        if (c == u'%' && i + 1 < text.size()) {
            const qsizetype first = text.at(i + 1) == u'U' ? i + 2 : i + 1;
            const qsizetype digits = first == i + 2 ? 4 : 2;
            bool ok = false;
            const uint code = QStringView(text).mid(first, digits).toUInt(&ok, 16);
            if (ok && first + digits <= text.size()) {
                result += QChar(char16_t(code));
                i = first + digits - 1;
                continue;
            }
        }
        result += c;
    }
    return result;
}

// How many lines of an INI file set `key` ("Section/Name"), read the way
// QSettings reads them; of several, QSettings silently keeps the last.
int definitionsOf(QByteArrayView data, const QString& key)
{
    if (data.startsWith("\xef\xbb\xbf"))
        data = data.sliced(3);
    QString section;
    int count = 0;
    for (const QByteArray& rawLine : data.toByteArray().replace('\r', '\n').split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            const qsizetype end = line.indexOf(']');
            const QByteArray name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.mid(1)) + u'/';
            else
                section = unescapedIniKey(name) + u'/';
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (line.startsWith(';') || equals < 0)
            continue;
        if (section + unescapedIniKey(line.first(equals).trimmed()) == key)
            ++count;
    }
    return count;
}

// A hash taken apart: "$argon2id$v=19$m=19456,t=2,p=1$<salt>$<tag>", the
// salt and the tag in base64 without padding, as libsodium writes them.
struct Argon2Hash {
    int algorithm = 0;
    quint64 memoryKiB = 0;
    quint64 passes = 0;
    quint64 lanes = 0;
    QByteArray salt;
    QByteArray tag;
};

// A number as libsodium writes one: decimal digits, no sign, no leading
// zero, at most 32 bits.
bool readNumber(QByteArrayView text, quint64& value)
{
    if (text.isEmpty() || text.size() > 10 || (text.size() > 1 && text.front() == '0'))
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + quint64(c - '0');
    }
    return value <= 0xffffffffu;
}

bool readBase64(QByteArrayView text, QByteArray& bytes)
{
    if (text.isEmpty())
        return false;
    bytes.resize(text.size() * 3 / 4 + 1);
    size_t size = 0;
    const char* end = nullptr;
    // libsodium refuses a last character whose unused bits are not zero, so
    // that each tag has one spelling only.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), size_t(bytes.size()), text.data(),
            size_t(text.size()), nullptr, &size, &end, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)
            != 0
        || end != text.data() + text.size())
        return false;
    bytes.truncate(qsizetype(size));
    return true;
}

std::optional<Argon2Hash> decode(const QByteArray& text)
{
    // libsodium reads the hash as a C string: a NUL would hide what follows.
    if (text.size() >= qsizetype(crypto_pwhash_STRBYTES) || text.contains('\0'))
        return {};
    const QList<QByteArray> fields = text.split('$');
    if (fields.size() != 6 || !fields[0].isEmpty() || fields[2] != "v=19")
        return {};
    Argon2Hash hash;
    if (fields[1] == "argon2id")
        hash.algorithm = crypto_pwhash_ALG_ARGON2ID13;
    else if (fields[1] == "argon2i")
        hash.algorithm = crypto_pwhash_ALG_ARGON2I13;
    else
        return {};
    const QList<QByteArray> costs = fields[3].split(',');
    if (costs.size() != 3 || !costs[0].startsWith("m=") || !costs[1].startsWith("t=") || !costs[2].startsWith("p=")
        || !readNumber(QByteArrayView(costs[0]).sliced(2), hash.memoryKiB)
        || !readNumber(QByteArrayView(costs[1]).sliced(2), hash.passes)
        || !readNumber(QByteArrayView(costs[2]).sliced(2), hash.lanes))
        return {};
    if (!readBase64(fields[4], hash.salt) || !readBase64(fields[5], hash.tag))
        return {};
    // libsodium's own reading of the whole string must agree that it is
    // well formed; the costs asked for here do not matter.
    if (crypto_pwhash_str_needs_rehash(
            text.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        == -1)
        return {};
    return hash;
}

} // namespace

ExpectedPassword ExpectedPassword::FromFile(const QString& path)
{
    if (sodium_init() < 0)
        throw Exception(u"The password library cannot be started"_s);
    const QByteArray bytes = readConfiguration(path);

    // QSettings reads a file by its name; it is given a private copy of the
    // bytes read above, so that what it parses is what was measured, even
    // if the file is replaced meanwhile.
    const int copy = ::memfd_create("pwdform.ini", MFD_CLOEXEC);
    if (copy < 0)
        fail(path, u"the file cannot be read"_s);
    const auto closeCopy = qScopeGuard([copy] { ::close(copy); });
    if (!writeAll(copy, bytes))
        fail(path, u"the file cannot be read"_s);
    const QSettings settings(u"/proc/self/fd/%1"_s.arg(copy), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        fail(path, u"the file is not a valid INI file"_s);
    const QString setting = u"the setting Hash in the section [Password]"_s;
    const QVariant value = settings.value(QLatin1StringView(Key));
    if (!value.isValid())
        fail(path, setting + u" is missing"_s);
    if (const int count = definitionsOf(bytes, QLatin1StringView(Key)); count > 1)
        fail(path, setting + u" is given %1 times; it must be given once"_s.arg(count));
    // An unquoted hash holds commas, which QSettings reads as a list.
    const QString text
        = value.metaType() == QMetaType::fromType<QStringList>() ? value.toStringList().join(u',') : value.toString();
    if (text.trimmed().isEmpty())
        fail(path, setting + u" is empty"_s);
    const std::optional<Argon2Hash> hash = decode(text.trimmed().toUtf8());
    if (!hash)
        fail(path, setting + u" is not an Argon2 password hash"_s);
    // Every keystroke in the form costs one check: a hash that asks for
    // more would stall or exhaust the machine at each one.
    if (hash->memoryKiB > MaxMemoryKiB)
        fail(path,
            setting
                + u" asks for %1 KiB of memory for each check, more than the %2 KiB allowed"_s.arg(hash->memoryKiB)
                      .arg(MaxMemoryKiB));
    if (hash->passes > MaxPasses)
        fail(path,
            setting
                + u" asks for %1 passes for each check, more than the %2 allowed"_s.arg(hash->passes).arg(MaxPasses));
    // A tag cut short or lengthened still decodes, and then matches nothing.
    if (hash->tag.size() != TagBytes)
        fail(path, setting + u" is damaged: its tag is %1 bytes long, not %2"_s.arg(hash->tag.size()).arg(TagBytes));
    // The check computes the tag itself, to tell a wrong password from a
    // check that could not run, and can do so for the hashes libsodium
    // writes: one lane, a 16-byte salt, and Argon2i with 3 passes or more.
    if (hash->lanes != 1)
        fail(path,
            setting
                + u" asks for %1 lanes; only hashes of one lane, as libsodium writes them, can be checked"_s.arg(
                    hash->lanes));
    if (hash->salt.size() != SaltBytes)
        fail(path,
            setting
                + u" has a salt of %1 bytes; only hashes with a salt of %2 bytes, as libsodium writes them, can be checked"_s
                      .arg(hash->salt.size())
                      .arg(SaltBytes));
    if (hash->algorithm == crypto_pwhash_ALG_ARGON2I13 && hash->passes < crypto_pwhash_argon2i_OPSLIMIT_MIN)
        fail(path,
            setting
                + u" asks for %1 passes of Argon2i; the check needs at least %2"_s.arg(hash->passes)
                      .arg(crypto_pwhash_argon2i_OPSLIMIT_MIN));

    ExpectedPassword result;
    result.m_algorithm = hash->algorithm;
    result.m_memoryKiB = hash->memoryKiB;
    result.m_passes = hash->passes;
    result.m_salt = hash->salt;
    result.m_tag = hash->tag;
    return result;
}

ExpectedPassword::Verdict ExpectedPassword::Check(QByteArrayView typed) const
{
    if (!IsSet())
        return {Outcome::Mismatch, {}};
    unsigned char computed[TagBytes];
    const auto wipe = qScopeGuard([&] { sodium_memzero(computed, sizeof computed); });
    errno = 0;
    // crypto_pwhash fails only when it cannot compute, unlike
    // crypto_pwhash_str_verify, which answers a refused allocation as it
    // answers a wrong password.
    if (crypto_pwhash(computed, sizeof computed, typed.isEmpty() ? "" : typed.data(), quint64(typed.size()),
            reinterpret_cast<const unsigned char*>(m_salt.constData()), m_passes, size_t(m_memoryKiB) * 1024,
            m_algorithm)
        != 0) {
        const int error = errno;
        if (error == ENOMEM)
            return {Outcome::Failed,
                u"there is not enough memory for the %1 MiB each check needs"_s.arg((m_memoryKiB + 1023) / 1024)};
        return {Outcome::Failed, error ? qt_error_string(error) : u"the password library refused to compute"_s};
    }
    return {sodium_memcmp(computed, m_tag.constData(), sizeof computed) == 0 ? Outcome::Match : Outcome::Mismatch, {}};
}
