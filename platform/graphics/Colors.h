#pragma once

#include "core/Types.h"

#include <QColor>

// The colour that `color` stands for now: fixed colours as stored, system
// colours from the application's palette, so that they follow the style.
QColor ColorToQColor(TColor color);
