#include "core/FileName.h"

namespace {

constexpr char16_t EscapeBase = 0xDC00;

// How many bytes the UTF-8 sequence that `lead` starts takes, and the range
// its second byte must lie in, so that no sequence is overlong, encodes a
// surrogate or goes past U+10FFFF; a length of 0 for a byte that starts none.
struct Lead {
    int length;
    uchar low;
    uchar high;
};

Lead leadOf(uchar lead)
{
    if (lead < 0x80)
        return {1, 0, 0};
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2, 0x80, 0xBF};
    if (lead == 0xE0)
        return {3, 0xA0, 0xBF};
    if (lead == 0xED)
        return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF)
        return {3, 0x80, 0xBF};
    if (lead == 0xF0)
        return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {4, 0x80, 0xBF};
    if (lead == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0.
qsizetype validSequence(QByteArrayView bytes)
{
    const Lead lead = leadOf(uchar(bytes.front()));
    if (lead.length == 0 || bytes.size() < lead.length)
        return 0;
    if (lead.length > 1 && (uchar(bytes[1]) < lead.low || uchar(bytes[1]) > lead.high))
        return 0;
    for (int i = 2; i < lead.length; ++i) {
        if ((uchar(bytes[i]) & 0xC0) != 0x80)
            return 0;
    }
    return lead.length;
}

} // namespace

QString decodeFileName(QByteArrayView bytes)
{
    QString name;
    name.reserve(bytes.size());
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = validSequence(bytes.sliced(i));
        if (length > 0) {
            i += length;
            continue;
        }
        name += QString::fromUtf8(bytes.sliced(start, i - start));
        name += QChar(char16_t(EscapeBase + uchar(bytes[i])));
        start = ++i;
    }
    name += QString::fromUtf8(bytes.sliced(start));
    return name;
}

QByteArray encodeFileName(QStringView name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (unit < EscapeBase + 0x80 || unit > EscapeBase + 0xFF)
            continue;
        // A lone low surrogate follows no high one; after a high one it is
        // the second half of a character outside the Basic Multilingual
        // Plane.
        if (i > 0 && name[i - 1].isHighSurrogate())
            continue;
        bytes += name.sliced(start, i - start).toUtf8();
        bytes += char(unit - EscapeBase);
        start = i + 1;
    }
    bytes += name.sliced(start).toUtf8();
    return bytes;
}
