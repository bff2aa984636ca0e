#pragma once

#include "core/TObject.h"

// An object that a form description can fill in place: a setting whose value
// is a TPersistent (a control's Font, a memo's Lines) is read into the
// existing object rather than replacing it.
class TPersistent : public TObject {
    Q_OBJECT
public:
    using TObject::TObject;
};
