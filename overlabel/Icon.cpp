// The icon of overlabel, which mkicon draws (tools/IconKit.h): a landscape
// with the letters AB laid over it.

#include "IconKit.h"

#include <cmath>

namespace {

using namespace iconkit;

// The letters are built from strokes and rings so that no font is needed.
Shape letterA(QPointF top, qreal height, qreal width)
{
    const QPointF left(top.x() - height * 0.4, top.y() + height), right(top.x() + height * 0.4, top.y() + height);
    return capsule(top, left, width) | capsule(top, right, width)
        | capsule(top + (left - top) * 0.62, top + (right - top) * 0.62, width);
}

Shape letterB(QPointF top, qreal height, qreal width)
{
    const qreal bowl = height * 0.3;
    const QPointF centre(top.x() + bowl, top.y() + height - bowl);
    return capsule(top, top + QPointF(0, height), width) | annulus(centre, bowl + width / 2, bowl - width / 2);
}

void drawOverlabel(Canvas& c)
{
    outline(c, QRect(1, 2, 30, 28), Black);
    bevel(c, QRect(2, 3, 28, 26), White, Gray);
    landscape(c, QRect(3, 4, 26, 24), {Aqua, Aqua, Yellow, Lime, Green});

    // The caption is outlined so that it reads on sky and hills alike.
    outlined(c, letterA(QPointF(10, 11), 12, 2.2) | letterB(QPointF(18, 12), 11, 2), 1, Black, White);
}

} // namespace

FORM_ICON_DRAWING(Colours::Palette16, drawOverlabel)
