#pragma once

#include "forms/FormReader.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>
#include <QStringList>

// The build's side of a description: its JSON source compiled into the
// CBOR that ReadCompiledForm reads (FormReader.h). The tree stays as it is
// written, but the base64 text of a setting of bytes becomes a byte string,
// so that a program neither parses JSON nor decodes base64 when it starts.

// Compiles the JSON text of a description of a form of class `formClass`,
// checking what its text alone can show: that it is JSON, within the size
// and depth a description may have, with no key given twice, and that the
// base64 of each setting of bytes is well formed. The classes that
// components name are found by FindComponentClass; a setting of a class or
// property unknown is left as it is for the reader to refuse. Raises
// EDescriptionError, with the offset in the text where it is known.
QByteArray CompileForm(const QByteArray& json, const QMetaObject* formClass);

// The component classes a compiled description names, each once, in the
// order they first appear.
QStringList NamedComponentClasses(const QByteArray& description);

// An error of `json`, read from `fileName`, as a compiler reports one:
// "dotpick/Unit1.json:12:7: error: Error reading Memo1.Left: ...", at the
// offset the error gives or else at the value its path leads to.
QString CompilerMessage(const QString& fileName, const QByteArray& json, const EDescriptionError& error);
