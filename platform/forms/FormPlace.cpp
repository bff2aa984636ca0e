/*
 * Turns a path in a description into the name an error message shows, walking from the root and
 * changing from component names to setting names once it meets "properties".
 */
#include "forms/FormPlace.h"

#include <QCborArray>
#include <QCborMap>

using namespace Qt::StringLiterals;

DescriptionPlace DescribePlace(const QCborValue& root, const DescriptionPath& path, const QString& key)
{
    auto nameOf = [](const QCborValue& node, const QString& parentName) {
        const QString name = node[u"name"_s].toString();
        if (!name.isEmpty())
            return name;
        const QString className = node[u"class"_s].toString();
        return parentName.isEmpty() ? className : parentName + u'.' + className;
    };
    QString place = nameOf(root, QString());
    QCborValue value = root;
    bool inSettings = false;
    // With the path children, 0, properties, Font and the key Name, the index sets the place to
    // "Memo1", Font extends it to "Memo1.Font", and the result is "Memo1.Font.Name" with setting
    // true.
    for (const QVariant& step : path) {
        if (step.typeId() == QMetaType::Int) {
            value = value.toArray().at(step.toInt());
            if (!inSettings)
                place = nameOf(value, place);
            continue;
        }
        const QString name = step.toString();
        value = value.toMap().value(name);
        if (inSettings)
            place += u'.' + name;
        else if (name == u"properties"_s)
            inSettings = true;
    }
    if (inSettings)
        return {place + u'.' + key, true};
    return {place, false};
}
