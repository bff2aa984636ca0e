/*
 * Turns the paint events of a child widget into calls of Paint, and stacks that widget under its
 * windowed siblings when the control is given a parent.
 */
#include "controls/TGraphicControl.h"

#include "controls/TWidget.h"
#include "controls/TWinControl.h"

#include <QPaintEvent>
#include <QPainter>

class TGraphicControl::Surface : public TWidget<QWidget> {
public:
    // Runs before the owner's TControl base is built, so it may only store the pointer.
    explicit Surface(TGraphicControl* owner)
        : m_owner(owner)
    {
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setClipRegion(event->region());
        m_owner->Paint(painter);
    }

private:
    TGraphicControl* m_owner;
};

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner, new Surface(this))
{
}

void TGraphicControl::SetParent(TWinControl* parent)
{
    // stackUnder works only between siblings, so the widget needs its new parent first.
    TControl::SetParent(parent);
    if (!parent)
        return;
    // Below the parent's first windowed child, which puts it above every
    // graphic control placed there before it.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        if (auto* windowed = qobject_cast<TWinControl*>(parent->Controls(i))) {
            widget()->stackUnder(windowed->widget());
            break;
        }
    }
}

void TGraphicControl::Invalidate()
{
    // Paint runs later, from the event loop; calls made before then merge into one.
    widget()->update();
}
