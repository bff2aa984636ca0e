#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A file name on this system is a string of bytes, and nothing makes it
// UTF-8: a folder made on another system, or by a program that writes names
// in a legacy encoding, may hold any bytes. The layer keeps such a name in a
// QString as its UTF-8 text, with every byte that is not part of valid UTF-8
// held as the lone low surrogate U+DC00 + byte (U+DC80 to U+DCFF), which no
// valid UTF-8 text decodes to. Encoding turns those back into their bytes,
// so that a name read from the system reaches the same file again; Qt's own
// conversion would replace the bytes with U+FFFD and lose the file.
QString decodeFileName(QByteArrayView bytes);
QByteArray encodeFileName(QStringView name);
