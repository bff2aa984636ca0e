// The icon of panview, which mkicon draws (tools/IconKit.h): a landscape in a
// frame with two scroll bars and a four-way arrow.

#include "IconKit.h"

#include <cmath>

namespace {

using namespace iconkit;

// A four-way arrow made of one composite shape, so it outlines as a whole.
Shape moveArrows(QPointF centre, qreal reach)
{
    Shape arrows = circle(centre, 0.1);
    for (const QPointF d : {QPointF(0, -1), QPointF(0, 1), QPointF(-1, 0), QPointF(1, 0)}) {
        const QPointF across(d.y(), d.x()), base = centre + (reach - 2.8) * d;
        arrows = arrows | capsule(centre, base, 1.2)
            | triangle(centre + reach * d, base + 2.1 * across, base - 2.1 * across);
    }
    return arrows;
}

void drawPanview(Canvas& c)
{
    shadow(c, QRectF(2, 2.5, 29, 29), 2.5);
    panel(c, QRectF(1, 1, 29, 29), 2.5, qRgb(0x50, 0x58, 0x68), qRgb(0xe8, 0xeb, 0xf0));
    landscape(c, QRect(3, 3, 21, 21),
        {qRgb(0x5a, 0x9c, 0xe8), qRgb(0xd8, 0xec, 0xff), qRgb(0xff, 0xd0, 0x30), qRgb(0x5c, 0xa8, 0x48),
            qRgb(0x2e, 0x7c, 0x36)});

    // Scroll bars with their thumbs off-centre show that the picture has moved.
    const QRgb track = qRgb(0xd0, 0xd5, 0xdd), thumb = qRgb(0x6a, 0x7c, 0x98);
    c.fill(rounded(QRectF(25, 3, 4, 21), 2), track);
    c.fill(rounded(QRectF(3, 25, 21, 4), 2), track);
    c.fill(rounded(QRectF(25.5, 10, 3, 8), 1.5), thumb);
    c.fill(rounded(QRectF(6, 25.5, 9, 3), 1.5), thumb);

    outlined(c, moveArrows(QPointF(11.5, 14.5), 7.5), 1, qRgba(0x10, 0x18, 0x28, 190), White);
}

} // namespace

FORM_ICON_DRAWING(Colours::True, drawPanview)
