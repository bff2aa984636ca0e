#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QString>

class TForm;

// Builds `form` from a form description: a JSON tree whose root is the form
// and whose nodes are components, each {"class", "name", "properties",
// "children"}. Every component is created with the form as its owner and,
// for controls, the enclosing component as its parent; it is bound to the
// form's published field of its name; its properties are set in the order
// its class declares them; and each event property is bound to the form's
// published method of that name. Raises EReadError, naming the component
// and the setting, for anything it cannot build.
void ReadForm(TForm* form, const QByteArray& description);

// Reads the description that the program carries for the form's class: the
// resource named after the class in capitals (TFORM1 for TForm1).
void ReadFormResource(TForm* form);

// The component class of that name that a description may use, or null.
const QMetaObject* FindComponentClass(const QString& name);

// Lets descriptions name a component class of the program's own beside the
// layer's. Its constructor must be Q_INVOKABLE and take the owner.
void RegisterComponentClass(const QMetaObject* metaObject);
