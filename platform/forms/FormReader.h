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
// A description larger than MaxDescriptionSize bytes, or whose objects and
// lists nest deeper than MaxDescriptionDepth, is refused before anything of
// it is built; the error says which limit it passed.
void ReadForm(TForm* form, const QByteArray& description);

// The largest description ReadForm accepts: a form holding its picture
// takes a few MiB.
inline constexpr qsizetype MaxDescriptionSize = 16 * 1024 * 1024;
// The deepest nesting of objects and lists ReadForm accepts, the root
// object counted as 1. Each level of components takes two (a component and
// its list of children), a setting with settings of its own two more.
inline constexpr int MaxDescriptionDepth = 64;

// Reads the description that the program carries for the form's class: the
// resource named after the class in capitals (TFORM1 for TForm1).
void ReadFormResource(TForm* form);

// The component class of that name that a description may use, or null.
const QMetaObject* FindComponentClass(const QString& name);

// Lets descriptions name a component class of the program's own beside the
// layer's. Its constructor must be Q_INVOKABLE and take the owner.
void RegisterComponentClass(const QMetaObject* metaObject);
