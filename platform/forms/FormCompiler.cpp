/*
 * Turns the JSON text of a form description into CBOR and reports what is wrong with that text.
 * CompileForm checks size, syntax, depth and repeated keys in that order, then hands the parsed
 * tree to a Compiler, which walks components and settings alongside their meta-objects and
 * replaces base64 text by bytes where a property is a QByteArray. The path m_at follows that walk,
 * so that an error can name its place, and CompilerMessage turns such an error into a line and
 * column. Component classes must be registered before compiling, as the base64 of an unregistered
 * one stays text.
 */
#include "forms/FormCompiler.h"

#include "core/TComponent.h"
#include "forms/FormStructure.h"
#include "forms/TForm.h"

#include <QCborArray>
#include <QCborMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>

using namespace Qt::StringLiterals;

namespace {

class Compiler {
public:
    Compiler(const QMetaObject* formClass, const QString& formName)
        : m_formClass(formClass)
        , m_formName(formName)
    {
    }

    // Keeps the whole tree in m_root, since fail() needs the names that lie along the path from
    // the root. m_at is empty when the walk starts and again when it returns.
    QCborValue compile(const QCborValue& root)
    {
        m_root = root;
        return node(root, m_formClass);
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        // The last step of m_at is the setting at fault, and the steps before it lead to the
        // object that holds it. m_at must therefore not be empty here, which holds because bytes()
        // is called only after settings() has appended a key.
        DescriptionPath object = m_at;
        const QString key = object.takeLast().toString();
        throw EDescriptionError(u"Error reading %1: %2"_s.arg(DescribePlace(m_root, object, key).name, what), m_at);
    }
    [[noreturn]] void notBase64() const { fail(u"the value is not base64 data"_s); }

    QCborValue node(const QCborValue& value, const QMetaObject* metaObject);
    QCborValue settings(const QCborValue& value, const QMetaObject* metaObject);
    QCborValue bytes(const QCborValue& value) const;

    const QMetaObject* m_formClass;
    QString m_formName;
    QCborValue m_root;
    DescriptionPath m_at;
};

// Returns a copy of a component with its settings and children compiled. A null metaObject, from a
// class that is not registered, leaves the settings untouched but still descends to the children,
// whose classes may be known. A value that is no map comes back unchanged, for the reader to
// refuse.
QCborValue Compiler::node(const QCborValue& value, const QMetaObject* metaObject)
{
    if (!value.isMap())
        return value;
    QCborMap map = value.toMap();
    if (metaObject && map.contains(u"properties"_s)) {
        m_at.append(u"properties"_s);
        map.insert(u"properties"_s, settings(map.value(u"properties"_s), metaObject));
        m_at.removeLast();
    }
    const QCborValue children = map.value(u"children"_s);
    if (children.isArray()) {
        QCborArray list = children.toArray();
        m_at.append(u"children"_s);
        for (qsizetype i = 0; i < list.size(); ++i) {
            // DescribePlace tells an index from a key by the type of the step, so this has to be
            // stored as an int and not as a qsizetype.
            m_at.append(int(i));
            const QCborValue child = list.at(i);
            list[i] = node(child, FindComponentClass(child[u"class"_s].toString()));
            m_at.removeLast();
        }
        m_at.removeLast();
        map.insert(u"children"_s, list);
    }
    return map;
}

// Goes by the type each property is declared with: bytes are decoded, an object that is not a
// component has its own settings compiled by a recursive call, and anything else, a component's
// name included, stays as written.
QCborValue Compiler::settings(const QCborValue& value, const QMetaObject* metaObject)
{
    if (!value.isMap())
        return value;
    QCborMap map = value.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = it.key().toString();
        const int index = metaObject->indexOfProperty(key.toUtf8().constData());
        if (index < 0)
            continue;
        const QMetaType type = metaObject->property(index).metaType();
        m_at.append(key);
        if (type.id() == QMetaType::QByteArray)
            it.value() = bytes(it.value());
        else if ((type.flags() & QMetaType::PointerToQObject) && type.metaObject()
            && !type.metaObject()->inherits(&TComponent::staticMetaObject))
            it.value() = settings(it.value(), type.metaObject());
        m_at.removeLast();
    }
    return map;
}

// Strict base64: the standard alphabet only, and one or two '=' of padding
// only at the very end of a text whose length is a multiple of four.
// Unpadded text may end anywhere; the bits of an unfinished byte are
// dropped.
QByteArray decodeBase64(const QString& text, bool* ok)
{
    *ok = false;
    // Padding is counted from the end and cut off before decoding. "QUI=" has one '=' in four
    // characters, so "QUI" is decoded, to the bytes of "AB". "QQ=" is refused because three is no
    // multiple of four, while "QQ" without padding passes.
    qsizetype padding = 0;
    while (padding < text.size() && text.at(text.size() - 1 - padding) == u'=')
        ++padding;
    if (padding > 2 || (padding > 0 && text.size() % 4 != 0))
        return {};
    const qsizetype length = text.size() - padding;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+'
                || c == u'/'))
            return {};
    }
    // What is left is ASCII that Qt decodes as strictly.
    auto result = QByteArray::fromBase64Encoding(
        text.left(length).toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return {};
    *ok = true;
    return std::move(result.decoded);
}

// Bytes are base64, as one string or, so that a long block reads well in an
// editor and a diff, as a list of lines of 76 characters, the last of which
// may be shorter.
QCborValue Compiler::bytes(const QCborValue& value) const
{
    constexpr qsizetype LineLength = 76;
    QString text;
    if (value.isString()) {
        text = value.toString();
    } else if (value.isArray()) {
        const QCborArray lines = value.toArray();
        // Every line's length is checked before the text is found not to be
        // base64, so that a wrong line is reported as such wherever it lies.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines.at(i).isString())
                notBase64();
            const QString line = lines.at(i).toString();
            const bool last = i == lines.size() - 1;
            // Lines before the last must be full, so 200 characters are split as 76, 76 and 48. An
            // empty line is refused even as the last, but a list without lines passes and gives no
            // bytes.
            if (line.isEmpty() || line.size() > LineLength || (!last && line.size() < LineLength))
                fail(u"line %1 of the base64 data holds %2 characters, not %3"_s.arg(i + 1)
                         .arg(line.size())
                         .arg(last ? u"1 to 76"_s : u"76"_s));
            text += line;
        }
    } else {
        notBase64();
    }
    bool ok = false;
    const QByteArray data = decodeBase64(text, &ok);
    if (!ok)
        notBase64();
    return QCborValue(data);
}

// Walks depth first, adding a component's class before those of its children, and shares one list
// through the recursion so that a repeat is seen wherever it lies. The class of the node it starts
// from is not collected.
void collectClasses(const QCborValue& node, QStringList& classes)
{
    for (const QCborValue& child : node[u"children"_s].toArray()) {
        const QString className = child[u"class"_s].toString();
        if (!className.isEmpty() && !classes.contains(className))
            classes.append(className);
        collectClasses(child, classes);
    }
}

} // namespace

QByteArray CompileForm(const QByteArray& json, const QMetaObject* formClass)
{
    const QString formName = QString::fromLatin1(formClass->className());
    const auto refuse = [&](const QString& what, qsizetype offset) {
        return EDescriptionError(u"Error reading the description of %1: %2"_s.arg(formName, what), {}, offset);
    };
    // The size is checked first, so that an oversized text is turned away before any work is spent
    // on parsing it.
    if (json.size() > MaxDescriptionSize)
        throw refuse(u"it holds %1 bytes, more than the %2 MiB a description may hold"_s.arg(json.size())
                         .arg(MaxDescriptionSize / (1024 * 1024)),
            0);
    const QString tooDeep = u"it nests objects and lists more than %1 levels deep"_s.arg(MaxDescriptionDepth);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error == QJsonParseError::DeepNesting)
        throw refuse(tooDeep, error.offset);
    if (error.error != QJsonParseError::NoError)
        throw refuse(u"%1 at offset %2"_s.arg(error.errorString()).arg(error.offset), error.offset);
    if (!document.isObject())
        throw refuse(u"it is not a component"_s, 0);
    const QCborValue root = QCborValue::fromJsonValue(document.object());
    // A parsed QJsonObject holds one value per key, so a repeated key can be seen only in the text
    // itself. The depth is settled here too, before the recursive walk of the Compiler begins.
    const DescriptionStructure structure = ScanJsonStructure(json, MaxDescriptionDepth);
    if (structure.tooDeepAt >= 0)
        throw refuse(tooDeep, structure.tooDeepAt);
    if (const std::optional<DuplicateKey>& duplicate = structure.duplicate) {
        // DescribePlace wants the object's path and the key apart, while the path of the error
        // needs the key as its last step.
        const DescriptionPlace place = DescribePlace(root, duplicate->path, duplicate->key);
        DescriptionPath at = duplicate->path;
        at.append(duplicate->key);
        if (place.setting)
            throw EDescriptionError(
                u"Error reading %1: the setting is given twice"_s.arg(place.name), at, duplicate->offset);
        throw EDescriptionError(u"Error reading %1: the key \"%2\" is given twice"_s.arg(place.name, duplicate->key),
            at, duplicate->offset);
    }
    return Compiler(formClass, formName).compile(root).toCbor();
}

QStringList NamedComponentClasses(const QByteArray& description)
{
    QStringList classes;
    collectClasses(QCborValue::fromCbor(description), classes);
    return classes;
}

QString CompilerMessage(const QString& fileName, const QByteArray& json, const EDescriptionError& error)
{
    // Offset 0 is a real place, the start of the text, so only a negative one sends the search
    // along the path.
    const qsizetype offset = error.Offset() >= 0 ? error.Offset() : LocateInJson(json, error.At());
    const TextPosition position = PositionInText(json, offset);
    return u"%1:%2:%3: error: %4"_s.arg(fileName).arg(position.line).arg(position.column).arg(error.Message());
}

// Goes through the compiled form even when starting from JSON, so that the reader has one input
// format and its checks apply here as well.
void ReadForm(TForm* form, const QByteArray& json)
{
    ReadCompiledForm(form, CompileForm(json, form->metaObject()));
}
