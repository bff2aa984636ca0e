#include "forms/FormReader.h"

#include "controls/TLabel.h"
#include "controls/TListBox.h"
#include "controls/TMemo.h"

// The classes a form description may name. They are listed here rather than
// registered from their own files, which a static link could drop.
const QMetaObject* FindComponentClass(const QString& name)
{
    static const QMetaObject* const classes[] = {
        &TMemo::staticMetaObject,
        &TListBox::staticMetaObject,
        &TLabel::staticMetaObject,
    };
    for (const QMetaObject* metaObject : classes) {
        if (name == QLatin1StringView(metaObject->className()))
            return metaObject;
    }
    return nullptr;
}
