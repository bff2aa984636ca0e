#pragma once

#include "core/Exception.h"
#include "forms/FormPlace.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>

class TForm;

// A form description is a tree whose root is the form and whose nodes are
// components, each {"class", "name", "properties", "children"}. Programs
// carry it compiled (FormCompiler.h): the JSON of its source as CBOR, with
// the bytes of a picture as a byte string rather than base64.

// Builds `form` from a compiled description. Every component is created
// with the form as its owner and, for controls, the enclosing component as
// its parent; it is bound to the form's published field of its name; its
// properties are set in the order its class declares them; and each event
// property is bound to the form's published method of that name. Raises
// EDescriptionError, naming the component and the setting, for anything it
// cannot build, damaged or hostile data included.
// A description larger than MaxDescriptionSize bytes, or whose objects and
// lists nest deeper than MaxDescriptionDepth, is refused before anything of
// it is built; the error says which limit it passed.
void ReadCompiledForm(TForm* form, const QByteArray& description);

// Compiles the JSON text of a description and reads it into `form`, as a
// program would read it compiled at build time; for tests and tools that
// keep descriptions as text. Defined with the compiler.
void ReadForm(TForm* form, const QByteArray& json);

// The largest description the reader and the compiler accept: a form
// holding its picture takes a few MiB.
inline constexpr qsizetype MaxDescriptionSize = 16 * 1024 * 1024;
// The deepest nesting of objects and lists accepted, the root object
// counted as 1. Each level of components takes two (a component and its
// list of children), a setting with settings of its own two more.
inline constexpr int MaxDescriptionDepth = 64;

// An error of reading a description, with where in it the error lies: the
// path to the value read, and, for an error the compiler finds in the
// text, the offset in it (-1 when only the path is known).
class EDescriptionError : public EReadError {
public:
    EDescriptionError(const QString& message, DescriptionPath at, qsizetype offset = -1)
        : EReadError(message)
        , m_at(std::move(at))
        , m_offset(offset)
    {
    }

    const DescriptionPath& At() const { return m_at; }
    qsizetype Offset() const { return m_offset; }

private:
    DescriptionPath m_at;
    qsizetype m_offset;
};

// Reads the description that the program carries for the form's class: the
// resource named after the class in capitals (TFORM1 for TForm1).
void ReadFormResource(TForm* form);

// The component class of that name that a description may use, or null:
// one the program registered, by RegisterComponentClass or by linking the
// registration of its description's classes that the build generates.
const QMetaObject* FindComponentClass(const QString& name);

// Lets descriptions name a component class. Its constructor must be
// Q_INVOKABLE and take the owner.
void RegisterComponentClass(const QMetaObject* metaObject);
