#pragma once

#include <QString>

namespace Platform {

// Overwrites the characters of `text` with zeros and empties it, where it
// is the only holder of them; where another string shares them it only lets
// go of them, for that one still needs them.
void WipeText(QString& text);

// Keeps the process's memory to itself from now on: no core dump is taken
// of it, and no other process of the same user may attach to it or read it.
void KeepMemoryPrivate();

} // namespace Platform
