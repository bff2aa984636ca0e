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
