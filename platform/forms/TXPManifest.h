#pragma once

#include "core/TComponent.h"

// Marks a form as one of a program that carries the themed-controls
// manifest. It has no window and shows nothing: the look comes from the
// manifest itself, which the build puts into the program and the
// application reads when it starts.
class TXPManifest : public TComponent {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TXPManifest(TComponent* AOwner)
        : TComponent(AOwner)
    {
    }
};
