#pragma once

#include "controls/TWinControl.h"

// A container drawn as a raised panel with a 1-pixel bevel. Its children
// are placed from its outer top-left corner and clipped by its outer edge,
// so a child at 0, 0 covers the bevel.
class TPanel : public TWinControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPanel(TComponent* AOwner);

protected:
    bool drawsText() const override { return false; }
    // Qt announces a plain frame as a border, which screen readers on Linux
    // take for a window's frame; a panel is a pane that holds controls.
    QAccessible::Role accessibleRole() const override { return QAccessible::Pane; }
};
