#pragma once

#include <QString>

// The layer's component classes, all registered (FormReader.h) wherever
// ComponentClasses.cpp is linked: the library "component_classes", which
// the tools and tests link that read any description.

// The header that declares the layer's component class of that name, as
// included from platform/ ("controls/TMemo.h"), or null.
const char* ComponentClassHeader(const QString& name);
