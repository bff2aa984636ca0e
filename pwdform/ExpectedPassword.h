#pragma once

#include <QByteArray>
#include <QString>

// The password the form expects, known only as an Argon2 hash in the
// encoded form libsodium writes ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"),
// kept in the [Password] section of an INI file under the key Hash.
class ExpectedPassword {
public:
    // No expected password: nothing matches.
    ExpectedPassword() = default;

    // Reads the hash from the INI file at `path`. Throws an Exception whose
    // message names the file, the setting and what is wrong with them, a
    // hash that asks for more than the costs below included.
    static ExpectedPassword FromFile(const QString& path);

    // Whether `text` is exactly the expected password. It costs one hash
    // computation at the stored cost.
    bool Matches(const QString& text) const;

    static constexpr const char* Key = "Password/Hash";

    // The most a hash may ask of each check: 1 GiB of memory (libsodium's
    // "sensitive" level) and 8 passes. The shipped hash asks for 19 MiB and 2.
    static constexpr quint64 MaxMemoryKiB = 1024 * 1024;
    static constexpr quint64 MaxPasses = 8;

private:
    QByteArray m_hash;
};
