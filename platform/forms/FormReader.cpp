#include "forms/FormReader.h"

#include "core/Exception.h"
#include "core/TEvent.h"
#include "forms/TForm.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QResource>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QHash<QString, const QMetaObject*>& registeredClasses()
{
    static QHash<QString, const QMetaObject*> classes;
    return classes;
}

// Where a key is given twice in one object of a JSON text: the keys and
// list indices that lead from the root to that object, and the key.
struct DuplicateKey {
    QVariantList path;
    QString key;
};

// What a scan of a description's text finds wrong with its structure.
struct Structure {
    std::optional<DuplicateKey> duplicate;
    bool tooDeep = false;
};

// QJsonDocument keeps one of two equal keys without a word, and nests as
// deep as 1024 levels, so the text it has accepted is scanned once more for
// the keys of each object and for the depth. The text is known to be valid
// JSON: only strings and brackets need telling apart. A key without escapes
// is its own UTF-8 bytes and is compared as they lie in the text; one with
// escapes is decoded by QJsonDocument itself.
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

Structure scanStructure(const QByteArray& json)
{
    struct Frame {
        explicit Frame(bool isObject)
            : object(isObject)
        {
        }
        bool object;
        bool expectingKey = true;
        int index = 0;
        QByteArray key;
        KeySet keys;
    };
    // Only brackets, commas and quotes matter; the runs of other bytes
    // between them (mostly indentation) are skipped by one table.
    static constexpr auto structural = [] {
        std::array<bool, 256> marks{};
        for (const char c : {'{', '[', '}', ']', ',', '"'})
            marks[static_cast<unsigned char>(c)] = true;
        return marks;
    }();
    const char* const data = json.constData();
    const qsizetype end = json.size();
    QList<Frame> stack;
    for (qsizetype i = 0; i < end; ++i) {
        while (i < end && !structural[static_cast<unsigned char>(data[i])])
            ++i;
        if (i == end)
            break;
        switch (data[i]) {
        case '{':
        case '[':
            if (stack.size() == MaxDescriptionDepth)
                return {std::nullopt, true};
            stack.append(Frame(json.at(i) == '{'));
            break;
        case '}':
        case ']': stack.removeLast(); break;
        case ',':
            if (stack.last().object)
                stack.last().expectingKey = true;
            else
                ++stack.last().index;
            break;
        case '"': {
            // The string ends at the first quote after an even run of
            // backslashes; a picture's long lines are skipped by memchr.
            const qsizetype start = i;
            for (;;) {
                const char* quote
                    = static_cast<const char*>(std::memchr(json.constData() + i + 1, '"', size_t(json.size() - i - 1)));
                i = quote - json.constData();
                qsizetype backslashes = 0;
                while (json.at(i - 1 - backslashes) == '\\')
                    ++backslashes;
                if (backslashes % 2 == 0)
                    break;
            }
            Frame& frame = stack.last();
            if (!frame.object || !frame.expectingKey)
                break;
            const char* text = json.constData() + start + 1;
            const qsizetype length = i - start - 1;
            if (std::memchr(text, '\\', size_t(length))) {
                const QByteArray literal = '[' + json.mid(start, i - start + 1) + ']';
                frame.key = QJsonDocument::fromJson(literal).array().at(0).toString().toUtf8();
            } else {
                frame.key = QByteArray::fromRawData(text, length);
            }
            frame.expectingKey = false;
            if (!frame.keys.insert(frame.key)) {
                DuplicateKey duplicate{{}, QString::fromUtf8(frame.key)};
                for (qsizetype level = 0; level + 1 < stack.size(); ++level) {
                    const Frame& outer = stack.at(level);
                    duplicate.path.append(
                        outer.object ? QVariant(QString::fromUtf8(outer.key)) : QVariant(outer.index));
                }
                return {duplicate, false};
            }
            break;
        }
        default: break;
        }
    }
    return {};
}

// Strict base64, decoded piece by piece as the lines of a long block are
// read, so that their text is never joined first: the standard alphabet
// only, and one or two '=' of padding only at the very end of a text whose
// length is a multiple of four. Unpadded text may end anywhere; the bits of
// an unfinished byte are dropped. Whole groups of four characters are
// decoded at once, the rest one character at a time.
class Base64Decoder {
public:
    // `length` is the length of the whole text that the pieces make up.
    explicit Base64Decoder(qsizetype length)
        : m_length(length)
    {
        m_bytes.resize(length / 4 * 3 + 3);
        m_out = m_bytes.data();
    }

    // Decodes the next piece; false when it is not base64, or when the
    // pieces run past the length given.
    bool feed(QStringView text)
    {
        const char16_t* in = text.utf16();
        const qsizetype size = text.size();
        if (size > m_length - m_read)
            return false;
        qsizetype i = 0;
        if (m_pendingBits == 0 && !m_padded) {
            for (; i + 4 <= size; i += 4) {
                const quint32 a = sextet(in[i]), b = sextet(in[i + 1]), c = sextet(in[i + 2]), d = sextet(in[i + 3]);
                if ((a | b | c | d) & Invalid)
                    break;
                const quint32 group = a << 18 | b << 12 | c << 6 | d;
                m_out[0] = char(group >> 16);
                m_out[1] = char(group >> 8);
                m_out[2] = char(group);
                m_out += 3;
            }
        }
        for (; i < size; ++i) {
            const qsizetype at = m_read + i;
            const quint32 value = sextet(in[i]);
            if (value & Invalid) {
                if (in[i] != u'=' || m_length % 4 != 0 || at < m_length - 2)
                    return false;
                m_padded = true;
                continue;
            }
            if (m_padded)
                return false;
            m_bits = (m_bits << 6) | value;
            m_pendingBits += 6;
            if (m_pendingBits >= 8) {
                m_pendingBits -= 8;
                *m_out++ = char(m_bits >> m_pendingBits);
                m_bits &= (1u << m_pendingBits) - 1;
            }
        }
        m_read += size;
        return true;
    }

    QByteArray take()
    {
        m_bytes.truncate(m_out - m_bytes.constData());
        return std::move(m_bytes);
    }

private:
    static constexpr quint32 Invalid = 0x80;

    static quint32 sextet(char16_t c)
    {
        static constexpr auto table = [] {
            std::array<quint8, 128> values{};
            values.fill(Invalid);
            for (int i = 0; i < 26; ++i) {
                values[size_t('A' + i)] = quint8(i);
                values[size_t('a' + i)] = quint8(26 + i);
            }
            for (int i = 0; i < 10; ++i)
                values[size_t('0' + i)] = quint8(52 + i);
            values['+'] = 62;
            values['/'] = 63;
            return values;
        }();
        return c < table.size() ? table[c] : Invalid;
    }

    QByteArray m_bytes;
    char* m_out = nullptr;
    qsizetype m_length;
    qsizetype m_read = 0;
    quint32 m_bits = 0;
    int m_pendingBits = 0;
    bool m_padded = false;
};

// The reader's name for a key of a description: the component, and for a
// setting the settings it lies in and its own name ("Memo1.Font.Name").
struct Place {
    QString name;
    bool setting;
};

Place describePlace(const QJsonObject& root, const QVariantList& path, const QString& key)
{
    auto nameOf = [](const QJsonObject& node, const QString& parentName) {
        const QString name = node.value(u"name"_s).toString();
        if (!name.isEmpty())
            return name;
        const QString className = node.value(u"class"_s).toString();
        return parentName.isEmpty() ? className : parentName + u'.' + className;
    };
    QString place = nameOf(root, QString());
    QJsonValue value = root;
    bool inSettings = false;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QVariant& step = path.at(i);
        if (step.typeId() == QMetaType::Int) {
            value = value.toArray().at(step.toInt());
            if (!inSettings)
                place = nameOf(value.toObject(), place);
            continue;
        }
        const QString name = step.toString();
        value = value.toObject().value(name);
        if (inSettings)
            place += u'.' + name;
        else if (name == u"properties"_s)
            inSettings = true;
    }
    if (inSettings)
        return {place + u'.' + key, true};
    return {place, false};
}

// A setting's place in the description ("Memo1.Font.Name"), spelled out
// only when an error names it rather than joined anew for every setting read.
struct SettingPath {
    const QString& owner;
    QLatin1StringView name;
    QString text() const { return owner + u'.' + name; }
};

class Reader {
public:
    explicit Reader(TForm* root)
        : m_root(root)
    {
    }

    void read(const QJsonObject& node);

private:
    struct Reference {
        QObject* object;
        QMetaProperty property;
        QString name;
        QString path;
    };

    [[noreturn]] static void fail(const QString& path, const QString& what)
    {
        throw EReadError(u"Error reading %1: %2"_s.arg(path, what));
    }
    [[noreturn]] static void wrongType(const QString& path, const char* expected)
    {
        fail(path, u"the value is not %1"_s.arg(QLatin1StringView(expected)));
    }

    static void checkNodeKeys(const QJsonObject& node, const QString& path);
    void readChildren(const QJsonObject& node, TComponent* parent, const QString& parentPath);
    void readChild(const QJsonValue& value, TComponent* parent, const QString& parentPath);
    void bindField(TComponent* component, const QString& path);
    void applySettings(QObject* object, const QJsonValue& settings, const QString& path,
        int propertyLimit = std::numeric_limits<int>::max());
    void applySetting(QObject* object, const QMetaProperty& property, const QJsonValue& value, const SettingPath& path);
    void bindEvent(QObject* object, const QMetaProperty& property, const Platform::EventType& event,
        const QJsonValue& value, const QString& path);
    static QVariant enumValue(const QMetaProperty& property, const QJsonValue& value, const SettingPath& path);
    static QVariant plainValue(const QMetaProperty& property, const QJsonValue& value, const SettingPath& path);
    static QByteArray bytesValue(const QJsonValue& value, const SettingPath& path);
    void resolveReferences();
    void checkFields();
    static void finishLoading(TComponent* component, const QString& path);

    TForm* m_root;
    QList<TComponent*> m_created;
    QList<Reference> m_references;
    QSet<QString> m_boundFields;
};

void Reader::checkNodeKeys(const QJsonObject& node, const QString& path)
{
    static const QSet<QString> known = {u"class"_s, u"name"_s, u"properties"_s, u"children"_s};
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (!known.contains(it.key()))
            fail(path, u"unknown key \"%1\""_s.arg(it.key()));
    }
}

void Reader::read(const QJsonObject& node)
{
    const QString className = node.value(u"class"_s).toString();
    const QString name = node.value(u"name"_s).toString();
    const QString path = name.isEmpty() ? className : name;
    checkNodeKeys(node, path);
    if (className != QLatin1StringView(m_root->metaObject()->className()))
        fail(path, u"the description is of class \"%1\", not %2"_s.arg(className, m_root->metaObject()->className()));
    try {
        m_root->SetName(name);
    } catch (const Exception& error) {
        fail(path, error.Message());
    }
    m_root->BeginLoading();
    // Only the layer's own properties are settings of the form; those its
    // class adds are the fields that components bind to.
    applySettings(m_root, node.value(u"properties"_s), path, TForm::staticMetaObject.propertyCount());
    readChildren(node, m_root, path);
    resolveReferences();
    checkFields();
    for (TComponent* component : std::as_const(m_created))
        finishLoading(component, component->Name());
    finishLoading(m_root, path);
}

// Loaded() checks the settings that depend on each other; what it refuses
// is an error of reading that component.
void Reader::finishLoading(TComponent* component, const QString& path)
{
    try {
        component->Loaded();
    } catch (const EReadError&) {
        throw;
    } catch (const Exception& error) {
        fail(path, error.Message());
    }
}

void Reader::readChildren(const QJsonObject& node, TComponent* parent, const QString& parentPath)
{
    const QJsonValue children = node.value(u"children"_s);
    if (children.isUndefined())
        return;
    if (!children.isArray())
        fail(parentPath, u"\"children\" is not a list of components"_s);
    for (const QJsonValue& child : children.toArray())
        readChild(child, parent, parentPath);
}

void Reader::readChild(const QJsonValue& value, TComponent* parent, const QString& parentPath)
{
    if (!value.isObject())
        fail(parentPath, u"a child is not a component"_s);
    const QJsonObject node = value.toObject();
    const QString className = node.value(u"class"_s).toString();
    const QString name = node.value(u"name"_s).toString();
    const QString path = name.isEmpty() ? parentPath + u'.' + className : name;
    checkNodeKeys(node, path);
    if (name.isEmpty())
        fail(path, u"the component has no name"_s);

    const QMetaObject* metaObject = FindComponentClass(className);
    if (!metaObject)
        metaObject = registeredClasses().value(className);
    if (!metaObject)
        fail(path, u"class \"%1\" not found"_s.arg(className));
    auto* component = qobject_cast<TComponent*>(metaObject->newInstance(Q_ARG(TComponent*, m_root)));
    if (!component)
        fail(path, u"class %1 cannot be created"_s.arg(className));
    m_created.append(component);
    component->BeginLoading();
    try {
        component->SetName(name);
    } catch (const Exception& error) {
        fail(path, error.Message());
    }
    if (auto* control = qobject_cast<TControl*>(component)) {
        auto* container = qobject_cast<TWinControl*>(parent);
        if (!container)
            fail(path, u"%1 cannot hold controls"_s.arg(parent->Name()));
        control->SetParent(container);
    }
    bindField(component, path);
    applySettings(component, node.value(u"properties"_s), path);
    readChildren(node, component, path);
}

void Reader::bindField(TComponent* component, const QString& path)
{
    const QMetaObject* formClass = m_root->metaObject();
    const int index = formClass->indexOfProperty(component->Name().toUtf8().constData());
    if (index < TForm::staticMetaObject.propertyCount())
        fail(path, u"%1 has no field %2"_s.arg(formClass->className(), component->Name()));
    const QMetaProperty field = formClass->property(index);
    const QMetaObject* fieldClass = field.metaType().metaObject();
    if (!(field.metaType().flags() & QMetaType::PointerToQObject) || !fieldClass
        || !component->metaObject()->inherits(fieldClass))
        fail(path,
            u"the field %1 is of type %2, which a %3 does not fit"_s.arg(
                component->Name(), field.typeName(), component->metaObject()->className()));
    QObject* object = component;
    field.write(m_root, QVariant(field.metaType(), &object));
    m_boundFields.insert(component->Name());
}

void Reader::checkFields()
{
    const QMetaObject* formClass = m_root->metaObject();
    for (int i = TForm::staticMetaObject.propertyCount(); i < formClass->propertyCount(); ++i) {
        const QMetaProperty field = formClass->property(i);
        const QMetaObject* fieldClass = field.metaType().metaObject();
        if (fieldClass && fieldClass->inherits(&TComponent::staticMetaObject)
            && !m_boundFields.contains(QLatin1StringView(field.name())))
            fail(m_root->Name(), u"no component of the description fills the field %1"_s.arg(field.name()));
    }
}

// Settings may name the properties from QObject's own up to propertyLimit.
void Reader::applySettings(QObject* object, const QJsonValue& settings, const QString& path, int propertyLimit)
{
    if (settings.isUndefined())
        return;
    if (!settings.isObject())
        fail(path, u"\"properties\" is not a set of settings"_s);
    const QJsonObject values = settings.toObject();
    const QMetaObject* metaObject = object->metaObject();
    struct Setting {
        int index;
        QJsonValue value;
    };
    QVarLengthArray<Setting, 16> found;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString key = it.key();
        const int index = metaObject->indexOfProperty(key.toUtf8().constData());
        if (index < QObject::staticMetaObject.propertyCount() || index >= propertyLimit)
            fail(path + u'.' + key, u"the property does not exist"_s);
        found.append({index, it.value()});
    }
    // Settings are applied in the order the classes declare them, base
    // classes first, so that a description means the same whatever order
    // its keys are written in.
    std::sort(found.begin(), found.end(), [](const Setting& a, const Setting& b) { return a.index < b.index; });
    for (const Setting& setting : std::as_const(found)) {
        const QMetaProperty property = metaObject->property(setting.index);
        applySetting(object, property, setting.value, {path, QLatin1StringView(property.name())});
    }
}

void Reader::applySetting(
    QObject* object, const QMetaProperty& property, const QJsonValue& value, const SettingPath& path)
{
    const QMetaType type = property.metaType();
    if (type.flags() & QMetaType::PointerToQObject) {
        // A component is named and bound once every component exists; any
        // other object (a font, a list of lines) is filled in place.
        if (type.metaObject()->inherits(&TComponent::staticMetaObject)) {
            if (!value.isString())
                wrongType(path.text(), "a component's name");
            m_references.append({object, property, value.toString(), path.text()});
            return;
        }
        auto* target = qobject_cast<TPersistent*>(property.read(object).value<QObject*>());
        if (!target)
            fail(path.text(), u"the property has no settings of its own"_s);
        if (!value.isObject())
            wrongType(path.text(), "a set of settings");
        applySettings(target, value, path.text());
        return;
    }
    if (!property.isWritable())
        fail(path.text(), u"the property is read-only"_s);

    QVariant variant;
    if (const Platform::EventType* event = Platform::FindEventType(type)) {
        bindEvent(object, property, *event, value, path.text());
        return;
    }
    if (property.isEnumType())
        variant = enumValue(property, value, path);
    else
        variant = plainValue(property, value, path);
    // A class that holds an integer to a range, such as a position to what
    // a window can have, would take the nearest value within it; a
    // description that stores one beyond it is mistaken.
    if (type.id() == QMetaType::Int) {
        const auto* persistent = qobject_cast<const TPersistent*>(object);
        const std::optional<Platform::IntRange> range
            = persistent ? persistent->propertyRange(property.name()) : std::nullopt;
        if (range && !range->contains(variant.toInt()))
            fail(path.text(),
                u"%1 is outside the range %2 to %3"_s.arg(variant.toInt()).arg(range->min).arg(range->max));
    }
    try {
        if (!property.write(object, variant))
            fail(path.text(), u"the value cannot be set"_s);
    } catch (const EReadError&) {
        throw;
    } catch (const Exception& error) {
        fail(path.text(), error.Message());
    }
}

void Reader::bindEvent(QObject* object, const QMetaProperty& property, const Platform::EventType& event,
    const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        wrongType(path, "a handler's name");
    const QString name = value.toString();
    const QMetaObject* formClass = m_root->metaObject();
    // A handler is the method whose whole signature fits the event, so an
    // overload of the same name that takes other parameters is passed over.
    const QByteArray signature = QMetaObject::normalizedSignature((name.toUtf8() + event.parameters).constData());
    const int index = formClass->indexOfMethod(signature.constData());
    const QMetaMethod handler = index >= 0 ? formClass->method(index) : QMetaMethod();
    if (handler.isValid() && handler.methodType() != QMetaMethod::Signal) {
        property.write(object, event.bind(m_root, handler));
        return;
    }
    QStringList others;
    for (int i = 0; i < formClass->methodCount(); ++i) {
        const QMetaMethod method = formClass->method(i);
        if (method.methodType() != QMetaMethod::Signal && method.name() == name.toUtf8())
            others.append(QString::fromUtf8(method.methodSignature()));
    }
    if (others.isEmpty())
        fail(path, u"%1 has no handler %2"_s.arg(formClass->className(), name));
    fail(path,
        u"the handler %1 does not take the parameters %2"_s.arg(
            others.join(u", "_s), QLatin1StringView(event.parameters)));
}

QVariant Reader::enumValue(const QMetaProperty& property, const QJsonValue& value, const SettingPath& path)
{
    const QMetaEnum enumerator = property.enumerator();
    int result = 0;
    if (enumerator.isFlag()) {
        if (!value.isArray())
            wrongType(path.text(), "a set of identifiers");
        for (const QJsonValue& item : value.toArray()) {
            bool ok = false;
            const int bit = item.isString() ? enumerator.keyToValue(item.toString().toUtf8().constData(), &ok) : 0;
            if (!ok)
                fail(path.text(), u"%1 is not a value of %2"_s.arg(item.toVariant().toString(), enumerator.name()));
            result |= bit;
        }
    } else if (property.metaType() == QMetaType::fromType<TColor>() && value.isDouble()) {
        // A colour is also stored as its number, 0x00BBGGRR.
        const double number = value.toDouble();
        if (number != std::trunc(number) || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<quint32>::max())
            wrongType(path.text(), "a colour");
        result = int(quint32(qint64(number)));
    } else {
        if (!value.isString())
            wrongType(path.text(), "an identifier");
        bool ok = false;
        result = enumerator.keyToValue(value.toString().toUtf8().constData(), &ok);
        if (!ok)
            fail(path.text(), u"%1 is not a value of %2"_s.arg(value.toString(), enumerator.name()));
    }
    // Enumerations and sets are stored as an int; building the variant from
    // that int gives it the property's own type.
    Q_ASSERT(property.metaType().sizeOf() == sizeof(int));
    return QVariant(property.metaType(), &result);
}

QVariant Reader::plainValue(const QMetaProperty& property, const QJsonValue& value, const SettingPath& path)
{
    switch (property.metaType().id()) {
    case QMetaType::Int: {
        const double number = value.toDouble(std::numeric_limits<double>::quiet_NaN());
        if (!value.isDouble() || number != std::trunc(number) || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            wrongType(path.text(), "an integer");
        return QVariant(int(number));
    }
    case QMetaType::Bool:
        if (!value.isBool())
            wrongType(path.text(), "a boolean");
        return QVariant(value.toBool());
    case QMetaType::QString:
        if (!value.isString())
            wrongType(path.text(), "a string");
        return QVariant(value.toString());
    case QMetaType::QChar:
        if (!value.isString() || value.toString().size() != 1)
            wrongType(path.text(), "a single character");
        return QVariant(value.toString().front());
    case QMetaType::QStringList: {
        if (!value.isArray())
            wrongType(path.text(), "a list of strings");
        QStringList list;
        for (const QJsonValue& item : value.toArray()) {
            if (!item.isString())
                wrongType(path.text(), "a list of strings");
            list.append(item.toString());
        }
        return QVariant(list);
    }
    case QMetaType::QByteArray: return QVariant(bytesValue(value, path));
    default: fail(path.text(), u"settings of type %1 cannot be read"_s.arg(property.typeName()));
    }
}

// Bytes are base64, as one string or, so that a long block reads well in an
// editor and a diff, as a list of lines of 76 characters, the last of which
// may be shorter. The joined text must be strict base64: no other
// characters, padding only at its end.
QByteArray Reader::bytesValue(const QJsonValue& value, const SettingPath& path)
{
    constexpr qsizetype LineLength = 76;
    if (value.isString()) {
        const QString text = value.toString();
        Base64Decoder decoder(text.size());
        if (!decoder.feed(text))
            wrongType(path.text(), "base64 data");
        return decoder.take();
    }
    if (!value.isArray())
        wrongType(path.text(), "base64 data");
    const QJsonArray lines = value.toArray();
    const qsizetype lastLength = lines.isEmpty() ? 0 : lines.last().toString().size();
    Base64Decoder decoder(lines.isEmpty() ? 0 : (lines.size() - 1) * LineLength + lastLength);
    // Every line's length is checked before the text is found not to be
    // base64, so that a wrong line is reported as such wherever it lies.
    bool decoded = true;
    // Iterating reads each line in place, which at() would copy first.
    qsizetype i = 0;
    for (auto it = lines.begin(); it != lines.end(); ++it, ++i) {
        if (!it->isString())
            wrongType(path.text(), "base64 data");
        const QString line = it->toString();
        const bool last = i == lines.size() - 1;
        if (line.isEmpty() || line.size() > LineLength || (!last && line.size() < LineLength))
            fail(path.text(),
                u"line %1 of the base64 data holds %2 characters, not %3"_s.arg(i + 1)
                    .arg(line.size())
                    .arg(last ? u"1 to 76"_s : u"76"_s));
        decoded = decoded && decoder.feed(line);
    }
    if (!decoded)
        wrongType(path.text(), "base64 data");
    return decoder.take();
}

void Reader::resolveReferences()
{
    for (const Reference& reference : std::as_const(m_references)) {
        TComponent* target = m_root->Name().compare(reference.name, Qt::CaseInsensitive) == 0
            ? m_root
            : m_root->FindComponent(reference.name);
        if (!target)
            fail(reference.path, u"no component is named %1"_s.arg(reference.name));
        const QMetaType type = reference.property.metaType();
        if (!target->metaObject()->inherits(type.metaObject()))
            fail(reference.path, u"%1 is not a %2"_s.arg(reference.name, type.metaObject()->className()));
        QObject* object = target;
        if (!reference.property.isWritable() || !reference.property.write(reference.object, QVariant(type, &object)))
            fail(reference.path, u"the property is read-only"_s);
    }
}

} // namespace

void ReadForm(TForm* form, const QByteArray& description)
{
    const QString formClass = QString::fromLatin1(form->metaObject()->className());
    if (description.size() > MaxDescriptionSize)
        throw EReadError(
            u"Error reading the description of %1: it holds %2 bytes, more than the %3 MiB a description may hold"_s
                .arg(formClass)
                .arg(description.size())
                .arg(MaxDescriptionSize / (1024 * 1024)));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(description, &error);
    const auto tooDeep = [&] {
        return EReadError(
            u"Error reading the description of %1: it nests objects and lists more than %2 levels deep"_s.arg(formClass)
                .arg(MaxDescriptionDepth));
    };
    if (error.error == QJsonParseError::DeepNesting)
        throw tooDeep();
    if (error.error != QJsonParseError::NoError)
        throw EReadError(u"Error reading the description of %1: %2 at offset %3"_s.arg(formClass, error.errorString())
                             .arg(error.offset));
    if (!document.isObject())
        throw EReadError(u"Error reading the description of %1: it is not a component"_s.arg(formClass));
    const Structure structure = scanStructure(description);
    if (structure.tooDeep)
        throw tooDeep();
    if (const std::optional<DuplicateKey>& duplicate = structure.duplicate) {
        const Place place = describePlace(document.object(), duplicate->path, duplicate->key);
        if (place.setting)
            throw EReadError(u"Error reading %1: the setting is given twice"_s.arg(place.name));
        throw EReadError(u"Error reading %1: the key \"%2\" is given twice"_s.arg(place.name, duplicate->key));
    }
    Reader(form).read(document.object());
}

void RegisterComponentClass(const QMetaObject* metaObject)
{
    Q_ASSERT(metaObject->inherits(&TComponent::staticMetaObject));
    registeredClasses().insert(QString::fromLatin1(metaObject->className()), metaObject);
}

void ReadFormResource(TForm* form)
{
    const QString name = QString::fromLatin1(form->metaObject()->className()).toUpper();
    // Stored uncompressed, the description is read where it lies: Qt hands
    // out such a resource's data without copying it.
    const QResource resource(u":/"_s + name);
    if (!resource.isValid())
        throw EResNotFound(u"Resource %1 not found"_s.arg(name));
    ReadForm(form, resource.uncompressedData());
}
