#pragma once

#include "core/TObject.h"
#include "core/Types.h"

#include <optional>

// An object that a form description can fill in place: a setting whose value
// is a TPersistent (a control's Font, a memo's Lines) is read into the
// existing object rather than replacing it.
class TPersistent : public TObject {
    Q_OBJECT
public:
    using TObject::TObject;

    // The range the class holds its integer property `name` to, where it
    // bounds one: its setter takes the nearest value within the range for
    // any beyond it, and a form description that stores one beyond it is
    // refused.
    virtual std::optional<Platform::IntRange> propertyRange(const char* /*name*/) const { return std::nullopt; }
};
