#pragma once

#include "core/Types.h"

#include <QString>

// The caret's top-left corner, in the client coordinates of the control
// that has the keyboard focus and shows the caret. Returns false, leaving
// `point` alone, when no such control has the focus.
bool GetCaretPos(TPoint& point);

// The folder part of a path, with its trailing separator; empty for a bare
// file name.
QString ExtractFilePath(const QString& fileName);

// The full path of the running executable, with links resolved, read as the
// system names it: a folder whose name is not valid UTF-8 keeps its bytes
// (core/FileName.h), so that a file beside the executable is found again.
// Raises EFOpenError when the system cannot tell.
QString executableFileName();
