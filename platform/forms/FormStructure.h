#pragma once

#include "forms/FormPlace.h"

#include <QByteArray>
#include <QCborValue>
#include <QString>

#include <optional>

// The checks of a description's structure that Qt's readers leave out: a
// key given twice in one object, which QJsonDocument drops without a word
// and a CBOR map keeps, and nesting deeper than the reader goes.

// A key given twice in one object: the path to that object, the key and,
// in a JSON text, the offset of its second occurrence.
struct DuplicateKey {
    DescriptionPath path;
    QString key;
    qsizetype offset = -1;
};

// What a check of a description's structure finds wrong with it.
struct DescriptionStructure {
    std::optional<DuplicateKey> duplicate;
    // Where the object or list opens that goes past the depth allowed (0
    // for a CBOR tree, where no offset is known), or -1.
    qsizetype tooDeepAt = -1;
    // A key of a CBOR map that is not a text string.
    bool keyNotText = false;
};

// Scans a JSON text that QJsonDocument has accepted for repeated keys and
// for objects and lists nested deeper than `maxDepth`, the root counted as
// 1. It stops at the first fault it finds.
DescriptionStructure ScanJsonStructure(const QByteArray& json, int maxDepth);

// The same checks over a CBOR tree, and that every key is a text string.
DescriptionStructure CheckCborStructure(const QCborValue& root, int maxDepth);

// The offset in a valid JSON text of the value at `path`: of its key when
// the last step is a key, of the value itself when it is an index; when
// the text holds no such value, of the nearest one that encloses it.
qsizetype LocateInJson(const QByteArray& json, const DescriptionPath& path);

// A place in a text as an editor shows it: the line and the column, both
// counted from 1, the column in characters.
struct TextPosition {
    int line;
    int column;
};
TextPosition PositionInText(const QByteArray& text, qsizetype offset);
