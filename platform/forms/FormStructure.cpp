#include "forms/FormStructure.h"

#include <QCborArray>
#include <QCborMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The keys of one object seen so far. Most objects have a handful, looked
// through in a small array without allocating; an object with many keys
// moves them into a hash set, so that a long one stays linear.
class KeySet {
public:
    // False when `key` is already in the set.
    bool insert(const QByteArray& key)
    {
        if (m_many.isEmpty()) {
            if (std::find(m_few.cbegin(), m_few.cend(), key) != m_few.cend())
                return false;
            if (m_few.size() < FewKeys) {
                m_few.append(key);
                return true;
            }
            for (const QByteArray& known : std::as_const(m_few))
                m_many.insert(known);
            m_few.clear();
        }
        if (m_many.contains(key))
            return false;
        m_many.insert(key);
        return true;
    }

private:
    static constexpr qsizetype FewKeys = 16;
    QVarLengthArray<QByteArray, FewKeys> m_few;
    QSet<QByteArray> m_many;
};

// One object or list open at a point of the text.
struct Frame {
    explicit Frame(bool isObject)
        : object(isObject)
    {
    }
    bool object;
    bool expectingKey = true;
    // In a list, that the next value to start is element `index`.
    bool elementPending = true;
    int index = 0;
    QByteArray key;
    KeySet keys;
};

// The path to the value the innermost frame is at: its key or its index.
DescriptionPath pathOf(const QList<Frame>& stack)
{
    DescriptionPath path;
    for (const Frame& frame : stack)
        path.append(frame.object ? QVariant(QString::fromUtf8(frame.key)) : QVariant(frame.index));
    return path;
}

// Walks a text that QJsonDocument has accepted, telling `visit` of every
// object and list opened (open), every key read (key) and every element of
// a list that starts with a bracket or a quote (element), each with the
// frames open and the offset; a visit that returns false ends the walk.
// Only brackets, commas and quotes need telling apart in valid JSON; the
// runs of other bytes between them (mostly indentation) are skipped by one
// table. A key without escapes is its own UTF-8 bytes, compared as they lie
// in the text; one with escapes is decoded by QJsonDocument itself.
template <typename Visitor>
void walkJson(const QByteArray& json, Visitor& visit)
{
    static constexpr auto structural = [] {
        std::array<bool, 256> marks{};
        for (const char c : {'{', '[', '}', ']', ',', '"'})
            marks[static_cast<unsigned char>(c)] = true;
        return marks;
    }();
    const char* const data = json.constData();
    const qsizetype end = json.size();
    QList<Frame> stack;
    // An element of the innermost list starts at `at`.
    const auto startElement = [&](qsizetype at) {
        if (stack.isEmpty() || stack.last().object || !stack.last().elementPending)
            return true;
        stack.last().elementPending = false;
        return visit.element(stack, at);
    };
    for (qsizetype i = 0; i < end; ++i) {
        while (i < end && !structural[static_cast<unsigned char>(data[i])])
            ++i;
        if (i == end)
            break;
        switch (data[i]) {
        case '{':
        case '[':
            if (!startElement(i))
                return;
            stack.append(Frame(data[i] == '{'));
            if (!visit.open(stack, i))
                return;
            break;
        case '}':
        case ']': stack.removeLast(); break;
        case ',':
            if (stack.last().object) {
                stack.last().expectingKey = true;
            } else {
                ++stack.last().index;
                stack.last().elementPending = true;
            }
            break;
        case '"': {
            if (!startElement(i))
                return;
            // The string ends at the first quote after an even run of
            // backslashes; a picture's long lines are skipped by memchr.
            const qsizetype start = i;
            for (;;) {
                const char* quote = static_cast<const char*>(std::memchr(data + i + 1, '"', size_t(end - i - 1)));
                i = quote - data;
                qsizetype backslashes = 0;
                while (data[i - 1 - backslashes] == '\\')
                    ++backslashes;
                if (backslashes % 2 == 0)
                    break;
            }
            Frame& frame = stack.last();
            if (!frame.object || !frame.expectingKey)
                break;
            const char* text = data + start + 1;
            const qsizetype length = i - start - 1;
            if (std::memchr(text, '\\', size_t(length))) {
                const QByteArray literal = '[' + json.mid(start, i - start + 1) + ']';
                frame.key = QJsonDocument::fromJson(literal).array().at(0).toString().toUtf8();
            } else {
                frame.key = QByteArray::fromRawData(text, length);
            }
            frame.expectingKey = false;
            if (!visit.key(stack, start))
                return;
            break;
        }
        default: break;
        }
    }
}

bool checkCbor(
    const QCborValue& value, const DescriptionPath& path, int depth, int maxDepth, DescriptionStructure& found)
{
    if (!value.isMap() && !value.isArray())
        return true;
    if (depth > maxDepth) {
        found.tooDeepAt = 0;
        return false;
    }
    DescriptionPath inner = path;
    inner.append(QVariant());
    if (value.isArray()) {
        const QCborArray list = value.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            inner.last() = int(i);
            if (!checkCbor(list.at(i), inner, depth + 1, maxDepth, found))
                return false;
        }
        return true;
    }
    const QCborMap map = value.toMap();
    QSet<QString> keys;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it.key().isString()) {
            found.keyNotText = true;
            return false;
        }
        const QString key = it.key().toString();
        if (keys.contains(key)) {
            found.duplicate = DuplicateKey{path, key};
            return false;
        }
        keys.insert(key);
        inner.last() = key;
        if (!checkCbor(it.value(), inner, depth + 1, maxDepth, found))
            return false;
    }
    return true;
}

} // namespace

DescriptionStructure ScanJsonStructure(const QByteArray& json, int maxDepth)
{
    struct Visitor {
        int maxDepth;
        DescriptionStructure found;
        bool open(const QList<Frame>& stack, qsizetype at)
        {
            if (stack.size() <= maxDepth)
                return true;
            found.tooDeepAt = at;
            return false;
        }
        bool key(QList<Frame>& stack, qsizetype at)
        {
            Frame& frame = stack.last();
            if (frame.keys.insert(frame.key))
                return true;
            DescriptionPath path = pathOf(stack);
            path.removeLast();
            found.duplicate = DuplicateKey{path, QString::fromUtf8(frame.key), at};
            return false;
        }
        bool element(const QList<Frame>&, qsizetype) { return true; }
    } visitor{maxDepth, {}};
    walkJson(json, visitor);
    return visitor.found;
}

DescriptionStructure CheckCborStructure(const QCborValue& root, int maxDepth)
{
    DescriptionStructure found;
    checkCbor(root, {}, 1, maxDepth, found);
    return found;
}

qsizetype LocateInJson(const QByteArray& json, const DescriptionPath& path)
{
    // The deepest value met so far on the way to `path`.
    struct Visitor {
        const DescriptionPath& target;
        qsizetype best = 0;
        qsizetype matched = -1;
        bool reached(const QList<Frame>& stack, qsizetype at)
        {
            if (stack.size() > target.size() || stack.size() <= matched)
                return true;
            const DescriptionPath here = pathOf(stack);
            if (!std::equal(here.cbegin(), here.cend(), target.cbegin()))
                return true;
            best = at;
            matched = stack.size();
            return matched < target.size();
        }
        bool open(const QList<Frame>& stack, qsizetype at)
        {
            // The root, which every path starts from.
            if (stack.size() == 1 && matched < 0) {
                best = at;
                matched = 0;
            }
            return true;
        }
        bool key(const QList<Frame>& stack, qsizetype at) { return reached(stack, at); }
        bool element(const QList<Frame>& stack, qsizetype at) { return reached(stack, at); }
    } visitor{path};
    walkJson(json, visitor);
    return visitor.best;
}

TextPosition PositionInText(const QByteArray& text, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset; ++i) {
        if (text.at(i) == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    // Characters are counted by their first bytes, so that a Cyrillic
    // letter is one column as an editor shows it.
    int column = 1;
    for (qsizetype i = lineStart; i < offset; ++i) {
        if ((static_cast<unsigned char>(text.at(i)) & 0xC0) != 0x80)
            ++column;
    }
    return {line, column};
}
