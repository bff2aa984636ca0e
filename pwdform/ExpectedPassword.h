#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The password the form expects, known only as an Argon2 hash in the
// encoded form libsodium writes ("$argon2id$v=19$m=...,t=...,p=1$salt$tag"),
// kept in the [Password] section of an INI file under the key Hash.
class ExpectedPassword {
public:
    // No expected password: nothing matches.
    ExpectedPassword() = default;

    // Reads the hash from the INI file at `path`. Throws an Exception whose
    // message names the file, the setting and what is wrong with them: a
    // file that is not a regular one or is larger than MaxFileBytes, a key
    // given more than once, a hash that is damaged, of another shape than
    // libsodium writes, or that asks for more than the costs below.
    static ExpectedPassword FromFile(const QString& path);

    bool IsSet() const { return !m_tag.isEmpty(); }

    // What one check found. A check that could not be run (the memory it
    // needs was refused, say) says nothing about the text.
    enum class Outcome { Match, Mismatch, Failed };
    struct Verdict {
        Outcome outcome = Outcome::Mismatch;
        QString failure; // why a failed check could not be run
    };

    // Whether `typed` (UTF-8) is exactly the expected password. It costs one
    // hash computation at the stored cost. Safe to call from any thread,
    // from several at once.
    Verdict Check(QByteArrayView typed) const;

    // The costs of each check.
    quint64 MemoryKiB() const { return m_memoryKiB; }
    quint64 Passes() const { return m_passes; }

    static constexpr const char* Key = "Password/Hash";

    // The most a hash may ask of each check: 1 GiB of memory (libsodium's
    // "sensitive" level) and 8 passes. The shipped hash asks for 19 MiB and 2.
    static constexpr quint64 MaxMemoryKiB = 1024 * 1024;
    static constexpr quint64 MaxPasses = 8;

    // The configuration holds one short line; anything much larger is not
    // one, and is refused before it is read.
    static constexpr qint64 MaxFileBytes = 4096;

private:
    int m_algorithm = 0;
    quint64 m_memoryKiB = 0;
    quint64 m_passes = 0;
    QByteArray m_salt;
    QByteArray m_tag;
};
