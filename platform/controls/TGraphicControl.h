#pragma once

#include "controls/TControl.h"

class QPainter;

// A control with no window of its own: it paints on its parent's surface,
// below every windowed sibling, and among the other graphic controls of the
// same parent in the order they were placed there. It never takes the
// keyboard focus. Subclasses paint in Paint(); Invalidate() asks for a new
// paint.
//
// Underneath it is a Qt child widget (Qt's child widgets have no native
// window either) that fills no background of its own, so whatever it does
// not paint shows its parent's surface.
class TGraphicControl : public TControl {
    Q_OBJECT
public:
    void SetParent(TWinControl* parent) override;

    void Invalidate();

protected:
    explicit TGraphicControl(TComponent* AOwner);

    // Paints the control; `painter` is set up in the control's client
    // coordinates and clipped to the exposed part.
    virtual void Paint(QPainter& painter) = 0;

private:
    class Surface;
    friend class Surface;
};
