/*
 * Builds the components of a form from its compiled description. ReadFormResource fetches the
 * bytes, ReadCompiledForm checks them as a whole before the form is changed, and a Reader then
 * walks the tree: it names the form and applies its settings, creates the children depth first,
 * and only afterwards links components to each other, checks the form's fields and calls Loaded().
 * Throughout, m_at holds the path to the value in hand, which goes into the error if reading
 * stops. Component classes come from a registry that has to be filled before a description naming
 * them is read.
 */
#include "forms/FormReader.h"

#include "core/TEvent.h"
#include "forms/FormStructure.h"
#include "forms/TForm.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QHash>
#include <QMetaProperty>
#include <QResource>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The hash is built on the first call, so a class may be registered during static initialisation,
// whatever order the source files are initialised in.
QHash<QString, const QMetaObject*>& registeredClasses()
{
    static QHash<QString, const QMetaObject*> classes;
    return classes;
}

// A setting's place in the description ("Memo1.Font.Name"), spelled out
// only when an error names it rather than joined anew for every setting read.
struct SettingPath {
    // Both members are borrowed, so a SettingPath must not outlive the call that made it. What is
    // kept for later, as in Reference, takes the joined text() instead.
    const QString& owner;
    QLatin1StringView name;
    QString text() const { return owner + u'.' + name; }
};

// Serves one reading of one form: the lists of created components, open references and bound
// fields grow during read() and are not reset, so a second description needs a new Reader.
class Reader {
public:
    explicit Reader(TForm* root)
        : m_root(root)
    {
    }

    void read(const QCborMap& node);

private:
    // A setting that names a component, put off until resolveReferences(). It keeps its own copy
    // of the path, because m_at has moved on by then.
    struct Reference {
        QObject* object;
        QMetaProperty property;
        QString name;
        QString path;
        DescriptionPath at;
    };

    // Holds the path to the value being read one step deeper while it lives,
    // so that an error can say where in the description it lies.
    class Step {
    public:
        Step(DescriptionPath& at, QVariant step)
            : m_at(at)
        {
            m_at.append(std::move(step));
        }
        // Steps nest like the calls that make them, so removing the last entry removes this one.
        // When an exception passes through, the error already holds its own copy of the path.
        ~Step() { m_at.removeLast(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        DescriptionPath& m_at;
    };

    // The path is the name shown in the message, while the error's position comes from m_at. A key
    // is given when the fault lies in an entry of the current object for which no Step has been
    // made.
    [[noreturn]] void fail(const QString& path, const QString& what, const QString& key = QString()) const
    {
        DescriptionPath at = m_at;
        if (!key.isNull())
            at.append(key);
        throw EDescriptionError(u"Error reading %1: %2"_s.arg(path, what), std::move(at));
    }
    [[noreturn]] void wrongType(const QString& path, const char* expected) const
    {
        fail(path, u"the value is not %1"_s.arg(QLatin1StringView(expected)));
    }

    void checkNodeKeys(const QCborMap& node, const QString& path) const;
    void readChildren(const QCborMap& node, TComponent* parent, const QString& parentPath);
    void readChild(const QCborValue& value, TComponent* parent, const QString& parentPath);
    void bindField(TComponent* component, const QString& path);
    // The limit keeps settings away from properties at or above that index. The default lets
    // through whatever the class of the object declares.
    void applySettings(QObject* object, const QCborValue& settings, const QString& path,
        int propertyLimit = std::numeric_limits<int>::max());
    void applySetting(QObject* object, const QMetaProperty& property, const QCborValue& value, const SettingPath& path);
    void bindEvent(QObject* object, const QMetaProperty& property, const Platform::EventType& event,
        const QCborValue& value, const QString& path);
    QVariant enumValue(const QMetaProperty& property, const QCborValue& value, const SettingPath& path) const;
    QVariant plainValue(const QMetaProperty& property, const QCborValue& value, const SettingPath& path) const;
    void resolveReferences();
    void checkFields();
    void finishLoading(TComponent* component, const QString& path, const DescriptionPath& at);

    TForm* m_root;
    // Holds the components in the order they were created, a parent before its children.
    // m_createdAt runs parallel to it, so the two must be appended to together.
    QList<TComponent*> m_created;
    QList<DescriptionPath> m_createdAt;
    QList<Reference> m_references;
    // Names of the form's fields that a component was written to, which checkFields() compares
    // with the fields the class declares.
    QSet<QString> m_boundFields;
    DescriptionPath m_at;
};

// A number of a description, integer or not, as a double; NaN for any
// other value.
double numberOf(const QCborValue& value)
{
    // NaN differs from itself, so the callers' test of a number against its truncated value
    // refuses what is not a number without a separate check. Integers too large for a double to
    // hold exactly lie far outside the ranges tested there.
    if (value.isInteger())
        return double(value.toInteger());
    if (value.isDouble())
        return value.toDouble();
    return std::numeric_limits<double>::quiet_NaN();
}

void Reader::checkNodeKeys(const QCborMap& node, const QString& path) const
{
    // A misspelt key would otherwise go unnoticed and leave its part of the component out, so
    // whatever is not one of these four is an error.
    static const QSet<QString> known = {u"class"_s, u"name"_s, u"properties"_s, u"children"_s};
    for (auto it = node.begin(); it != node.end(); ++it) {
        const QString key = it.key().toString();
        if (!known.contains(key))
            fail(path, u"unknown key \"%1\""_s.arg(key), key);
    }
}

// The order matters: names are set before references look for them, the whole tree exists before
// references and fields are checked, and Loaded() comes last, when each component has its settings
// and links.
void Reader::read(const QCborMap& node)
{
    const QString className = node.value(u"class"_s).toString();
    const QString name = node.value(u"name"_s).toString();
    const QString path = name.isEmpty() ? className : name;
    checkNodeKeys(node, path);
    // The class has to match exactly. A description of a base class or of a derived one is
    // refused, since its fields need not be those of this form.
    if (className != QLatin1StringView(m_root->metaObject()->className()))
        fail(path, u"the description is of class \"%1\", not %2"_s.arg(className, m_root->metaObject()->className()),
            u"class"_s);
    try {
        m_root->SetName(name);
    } catch (const Exception& error) {
        fail(path, error.Message(), u"name"_s);
    }
    // Opens the loading state that finishLoading() ends through Loaded(). Each child gets the same
    // pair of calls.
    m_root->BeginLoading();
    // Only the layer's own properties are settings of the form; those its
    // class adds are the fields that components bind to.
    {
        const Step step(m_at, u"properties"_s);
        applySettings(m_root, node.value(u"properties"_s), path, TForm::staticMetaObject.propertyCount());
    }
    readChildren(node, m_root, path);
    resolveReferences();
    checkFields();
    // Components finish in the order of creation and the form last, so by the time the form's
    // Loaded() runs, those of its components have returned.
    for (qsizetype i = 0; i < m_created.size(); ++i)
        finishLoading(m_created.at(i), m_created.at(i)->Name(), m_createdAt.at(i));
    finishLoading(m_root, path, {});
}

// Loaded() checks the settings that depend on each other; what it refuses
// is an error of reading that component.
void Reader::finishLoading(TComponent* component, const QString& path, const DescriptionPath& at)
{
    // The steps of the walk are gone by now, so the path recorded at creation is put back for
    // errors to use. For the form it is the empty path, the root.
    m_at = at;
    try {
        component->Loaded();
    } catch (const EDescriptionError&) {
        // An error that already carries a path goes on unchanged. An EReadError keeps its message
        // and gains the path, and any other exception also gets the component's name put before
        // its message.
        throw;
    } catch (const EReadError& error) {
        throw EDescriptionError(error.Message(), m_at);
    } catch (const Exception& error) {
        fail(path, error.Message());
    }
}

void Reader::readChildren(const QCborMap& node, TComponent* parent, const QString& parentPath)
{
    const QCborValue children = node.value(u"children"_s);
    // A component without the key simply has no children. A null is not the same as a missing key
    // and is refused below as no list.
    if (children.isUndefined())
        return;
    const Step step(m_at, u"children"_s);
    if (!children.isArray())
        fail(parentPath, u"\"children\" is not a list of components"_s);
    const QCborArray list = children.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Step index(m_at, int(i));
        readChild(list.at(i), parent, parentPath);
    }
}

// Creates one component and then, through readChildren(), those below it. It is named before
// bindField(), which looks the field up by that name, and placed in its parent before its settings
// are applied.
void Reader::readChild(const QCborValue& value, TComponent* parent, const QString& parentPath)
{
    if (!value.isMap())
        fail(parentPath, u"a child is not a component"_s);
    const QCborMap node = value.toMap();
    const QString className = node.value(u"class"_s).toString();
    const QString name = node.value(u"name"_s).toString();
    const QString path = name.isEmpty() ? parentPath + u'.' + className : name;
    checkNodeKeys(node, path);
    if (name.isEmpty())
        fail(path, u"the component has no name"_s);

    const QMetaObject* metaObject = FindComponentClass(className);
    if (!metaObject)
        fail(path, u"class \"%1\" not found"_s.arg(className), u"class"_s);
    // The form is passed to a constructor that takes a TComponent*, whatever the depth of the
    // child. Where the class offers no such constructor to the meta-object system, newInstance()
    // returns null and so does the cast.
    auto* component = qobject_cast<TComponent*>(metaObject->newInstance(Q_ARG(TComponent*, m_root)));
    if (!component)
        fail(path, u"class %1 cannot be created"_s.arg(className), u"class"_s);
    m_created.append(component);
    m_createdAt.append(m_at);
    component->BeginLoading();
    try {
        component->SetName(name);
    } catch (const Exception& error) {
        fail(path, error.Message(), u"name"_s);
    }
    // Only controls need a parent that can hold them. Another component may stand below any parent
    // in the description and is given none here.
    if (auto* control = qobject_cast<TControl*>(component)) {
        auto* container = qobject_cast<TWinControl*>(parent);
        if (!container)
            fail(path, u"%1 cannot hold controls"_s.arg(parent->Name()));
        control->SetParent(container);
    }
    bindField(component, path);
    {
        const Step step(m_at, u"properties"_s);
        applySettings(component, node.value(u"properties"_s), path);
    }
    // Children come after the settings of their parent, so they are created in a container that is
    // already set up.
    readChildren(node, component, path);
}

void Reader::bindField(TComponent* component, const QString& path)
{
    const QMetaObject* formClass = m_root->metaObject();
    const int index = formClass->indexOfProperty(component->Name().toUtf8().constData());
    // An unknown name gives -1, which this test catches together with the properties of TForm and
    // its bases. A component called like one of those can thus not overwrite it.
    if (index < TForm::staticMetaObject.propertyCount())
        fail(path, u"%1 has no field %2"_s.arg(formClass->className(), component->Name()), u"name"_s);
    const QMetaProperty field = formClass->property(index);
    const QMetaObject* fieldClass = field.metaType().metaObject();
    if (!(field.metaType().flags() & QMetaType::PointerToQObject) || !fieldClass
        || !component->metaObject()->inherits(fieldClass))
        fail(path,
            u"the field %1 is of type %2, which a %3 does not fit"_s.arg(
                component->Name(), field.typeName(), component->metaObject()->className()),
            u"class"_s);
    // QVariant copies the value found at the address it is given, so it needs the address of a
    // pointer and not the pointer itself. The class check above is what makes it valid to store it
    // as the field's type.
    QObject* object = component;
    field.write(m_root, QVariant(field.metaType(), &object));
    m_boundFields.insert(component->Name());
}

// Runs after the children are read, since bindField() fills the fields one by one. Properties that
// are not pointers to components are passed over, so a form class may add others without the
// description having to mention them.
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
void Reader::applySettings(QObject* object, const QCborValue& settings, const QString& path, int propertyLimit)
{
    if (settings.isUndefined())
        return;
    if (!settings.isMap())
        fail(path, u"\"properties\" is not a set of settings"_s);
    const QCborMap values = settings.toMap();
    const QMetaObject* metaObject = object->metaObject();
    struct Setting {
        int index;
        QString key;
        QCborValue value;
    };
    // Up to 16 settings are held without a heap allocation. The whole set is looked up before the
    // first one is applied, so an unknown name stops the object before any of its settings
    // changes.
    QVarLengthArray<Setting, 16> found;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString key = it.key().toString();
        const int index = metaObject->indexOfProperty(key.toUtf8().constData());
        // The lower bound refuses QObject's own properties, such as objectName, and also the -1 of
        // a name that was not found.
        if (index < QObject::staticMetaObject.propertyCount() || index >= propertyLimit)
            fail(path + u'.' + key, u"the property does not exist"_s, key);
        found.append({index, key, it.value()});
    }
    // Settings are applied in the order the classes declare them, base
    // classes first, so that a description means the same whatever order
    // its keys are written in.
    std::sort(found.begin(), found.end(), [](const Setting& a, const Setting& b) { return a.index < b.index; });
    for (const Setting& setting : std::as_const(found)) {
        const QMetaProperty property = metaObject->property(setting.index);
        const Step step(m_at, setting.key);
        applySetting(object, property, setting.value, {path, QLatin1StringView(property.name())});
    }
}

// Chooses by the property's type: a component's name is put off, another object is filled by a
// recursive applySettings(), an event is bound to a handler, and the rest is converted to a
// variant and written.
void Reader::applySetting(
    QObject* object, const QMetaProperty& property, const QCborValue& value, const SettingPath& path)
{
    const QMetaType type = property.metaType();
    if (type.flags() & QMetaType::PointerToQObject) {
        // A component is named and bound once every component exists; any
        // other object (a font, a list of lines) is filled in place.
        if (type.metaObject()->inherits(&TComponent::staticMetaObject)) {
            if (!value.isString())
                wrongType(path.text(), "a component's name");
            m_references.append({object, property, value.toString(), path.text(), m_at});
            return;
        }
        // The object is fetched by reading the property and then changed itself, so the property
        // needs no setter. That is why this branch comes before the check for a writable property.
        auto* target = qobject_cast<TPersistent*>(property.read(object).value<QObject*>());
        if (!target)
            fail(path.text(), u"the property has no settings of its own"_s);
        if (!value.isMap())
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
        // Only a TPersistent can name a range. For another object, or a property without a range,
        // the integer goes to the setter as it is.
        const auto* persistent = qobject_cast<const TPersistent*>(object);
        const std::optional<Platform::IntRange> range
            = persistent ? persistent->propertyRange(property.name()) : std::nullopt;
        if (range && !range->contains(variant.toInt()))
            fail(path.text(),
                u"%1 is outside the range %2 to %3"_s.arg(variant.toInt()).arg(range->min).arg(range->max));
    }
    // The setter runs inside write() and may refuse the value by an exception, which gains its
    // place in the description here. The failure raised within this block is already an
    // EDescriptionError and passes through the first handler unchanged.
    try {
        if (!property.write(object, variant))
            fail(path.text(), u"the value cannot be set"_s);
    } catch (const EDescriptionError&) {
        throw;
    } catch (const EReadError& error) {
        throw EDescriptionError(error.Message(), m_at);
    } catch (const Exception& error) {
        fail(path.text(), error.Message());
    }
}

void Reader::bindEvent(QObject* object, const QMetaProperty& property, const Platform::EventType& event,
    const QCborValue& value, const QString& path)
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
    // Signals share the index space of slots and invokable methods, so one that happens to fit has
    // to be ruled out here.
    if (handler.isValid() && handler.methodType() != QMetaMethod::Signal) {
        property.write(object, event.bind(m_root, handler));
        return;
    }
    // Reached only on failure. Methods of the same name are gathered to tell a handler with the
    // wrong parameters from one that does not exist.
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

// Converts identifiers to the number behind them. A set is given as a list whose values are joined
// by OR, so identifiers worth 1 and 4 give 5 and an empty list gives 0.
QVariant Reader::enumValue(const QMetaProperty& property, const QCborValue& value, const SettingPath& path) const
{
    const QMetaEnum enumerator = property.enumerator();
    int result = 0;
    if (enumerator.isFlag()) {
        if (!value.isArray())
            wrongType(path.text(), "a set of identifiers");
        for (const QCborValue& item : value.toArray()) {
            bool ok = false;
            // An item that is no string leaves ok false and is therefore refused in the same way
            // as an unknown identifier.
            const int bit = item.isString() ? enumerator.keyToValue(item.toString().toUtf8().constData(), &ok) : 0;
            if (!ok)
                fail(path.text(), u"%1 is not a value of %2"_s.arg(item.toVariant().toString(), enumerator.name()));
            result |= bit;
        }
    } else if (property.metaType() == QMetaType::fromType<TColor>() && (value.isInteger() || value.isDouble())) {
        // A colour is also stored as its number, 0x00BBGGRR.
        const double number = numberOf(value);
        // The range covers both the signed and the unsigned reading of 32 bits, so a colour with
        // its top bit set may be written either way.
        if (number != std::trunc(number) || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<quint32>::max())
            wrongType(path.text(), "a colour");
        // The steps keep the bit pattern: 4278190080, which is 0xFF000000, becomes -16777216, and
        // -1 and 4294967295 give the same colour. Converting the double straight to int would be
        // undefined for values above the range of int.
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

// Values are taken strictly by type, with no conversion between text, numbers and booleans. A type
// without a case here is refused by name, so a new kind of setting needs its own case.
QVariant Reader::plainValue(const QMetaProperty& property, const QCborValue& value, const SettingPath& path) const
{
    switch (property.metaType().id()) {
    case QMetaType::Int: {
        // Whole numbers stored as doubles are accepted, so 3.0 is read as 3 while 3.5 is refused.
        // The range is tested on the double, before the conversion to int could overflow.
        const double number = numberOf(value);
        if (number != std::trunc(number) || number < std::numeric_limits<int>::min()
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
        // The size counts UTF-16 units, so a character outside the Basic Multilingual Plane has
        // size 2 and is refused, as a QChar could not hold it.
        if (!value.isString() || value.toString().size() != 1)
            wrongType(path.text(), "a single character");
        return QVariant(value.toString().front());
    case QMetaType::QStringList: {
        if (!value.isArray())
            wrongType(path.text(), "a list of strings");
        QStringList list;
        for (const QCborValue& item : value.toArray()) {
            if (!item.isString())
                wrongType(path.text(), "a list of strings");
            list.append(item.toString());
        }
        return QVariant(list);
    }
    // The compiler has turned the base64 of the source into bytes.
    case QMetaType::QByteArray:
        if (!value.isByteArray())
            wrongType(path.text(), "a block of bytes");
        return QVariant(value.toByteArray());
    default: fail(path.text(), u"settings of type %1 cannot be read"_s.arg(property.typeName()));
    }
}

// Links components once the whole tree exists, so a setting may name a component that comes later
// in the description. References are written in the order they were met.
void Reader::resolveReferences()
{
    for (const Reference& reference : std::as_const(m_references)) {
        m_at = reference.at;
        // The form's own name is compared first, without regard to case, so a component can refer
        // to the form that holds it.
        TComponent* target = m_root->Name().compare(reference.name, Qt::CaseInsensitive) == 0
            ? m_root
            : m_root->FindComponent(reference.name);
        if (!target)
            fail(reference.path, u"no component is named %1"_s.arg(reference.name));
        const QMetaType type = reference.property.metaType();
        // The pointer is about to be stored as the property's type without a further check, so the
        // target's class has to derive from the one the property declares.
        if (!target->metaObject()->inherits(type.metaObject()))
            fail(reference.path, u"%1 is not a %2"_s.arg(reference.name, type.metaObject()->className()));
        QObject* object = target;
        if (!reference.property.isWritable() || !reference.property.write(reference.object, QVariant(type, &object)))
            fail(reference.path, u"the property is read-only"_s);
    }
    // Leaves no stale path behind: an error from checkFields(), which comes next, concerns the
    // form as a whole.
    m_at.clear();
}

} // namespace

// Makes the same checks of size, depth and repeated keys as CompileForm, because the bytes given
// here need not have come from it. They are complete before the Reader starts, so a description
// refused here leaves the form untouched.
void ReadCompiledForm(TForm* form, const QByteArray& description)
{
    const QString formClass = QString::fromLatin1(form->metaObject()->className());
    const auto refuse = [&](const QString& what) {
        return EDescriptionError(u"Error reading the description of %1: %2"_s.arg(formClass, what), {});
    };
    if (description.size() > MaxDescriptionSize)
        throw refuse(u"it holds %1 bytes, more than the %2 MiB a description may hold"_s.arg(description.size())
                         .arg(MaxDescriptionSize / (1024 * 1024)));
    const QString tooDeep = u"it nests objects and lists more than %1 levels deep"_s.arg(MaxDescriptionDepth);
    QCborParserError error;
    const QCborValue document = QCborValue::fromCbor(description, &error);
    if (error.error == QCborError::NestingTooDeep)
        throw refuse(tooDeep);
    if (error.error != QCborError::NoError)
        throw refuse(u"%1 at offset %2"_s.arg(error.errorString()).arg(error.offset));
    // One value is the whole of a description.
    if (error.offset != description.size())
        throw refuse(u"it goes on past its end at offset %1"_s.arg(error.offset));
    if (!document.isMap())
        throw refuse(u"it is not a component"_s);
    // The parser has a nesting limit of its own, handled above, and this applies the description's
    // limit. It bounds the recursion of the Reader, which descends once for each nested component
    // or object.
    const DescriptionStructure structure = CheckCborStructure(document, MaxDescriptionDepth);
    if (structure.tooDeepAt >= 0)
        throw refuse(tooDeep);
    // The Reader takes keys by toString(), which gives an empty string for a number or another
    // type, so such a key would lose its meaning without this check.
    if (structure.keyNotText)
        throw refuse(u"a key is not text"_s);
    if (const std::optional<DuplicateKey>& duplicate = structure.duplicate) {
        const DescriptionPlace place = DescribePlace(document, duplicate->path, duplicate->key);
        DescriptionPath at = duplicate->path;
        at.append(duplicate->key);
        if (place.setting)
            throw EDescriptionError(u"Error reading %1: the setting is given twice"_s.arg(place.name), at);
        throw EDescriptionError(
            u"Error reading %1: the key \"%2\" is given twice"_s.arg(place.name, duplicate->key), at);
    }
    Reader(form).read(document.toMap());
}

void RegisterComponentClass(const QMetaObject* metaObject)
{
    Q_ASSERT(metaObject->inherits(&TComponent::staticMetaObject));
    // The class name is the key, exactly as the description must spell it. Registering a second
    // class of the same name replaces the first.
    registeredClasses().insert(QString::fromLatin1(metaObject->className()), metaObject);
}

const QMetaObject* FindComponentClass(const QString& name)
{
    // An unknown name gives a null pointer and adds no entry. The compiler then leaves the
    // settings as written, while the Reader reports the class as not found.
    return registeredClasses().value(name);
}

void ReadFormResource(TForm* form)
{
    // The resource is named after the form's actual class in capitals, so a form of class TForm1
    // reads ":/TFORM1".
    const QString name = QString::fromLatin1(form->metaObject()->className()).toUpper();
    // Stored uncompressed, the description is read where it lies: Qt hands
    // out such a resource's data without copying it.
    const QResource resource(u":/"_s + name);
    if (!resource.isValid())
        throw EResNotFound(u"Resource %1 not found"_s.arg(name));
    ReadCompiledForm(form, resource.uncompressedData());
}
