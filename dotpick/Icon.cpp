// The icon of dotpick, which mkicon draws (tools/IconKit.h): a page of code
// with its member list popped up.

#include "IconKit.h"

#include <cmath>

namespace {

using namespace iconkit;

// Later shapes paint over earlier ones, so the order is page, code, then popup. The popup begins
// at y 19 and so covers the lower part of the dot and of the caret beside it.
void drawDotpick(Canvas& c)
{
    const QRectF page(3, 2, 21, 27);
    shadow(c, page.translated(1, 1.5), 2);
    panel(c, page, 2, qRgb(0x8a, 0x93, 0xa0), qRgb(0xfd, 0xfd, 0xfa));
    c.fill(rounded(QRectF(4, 3, 3, 25), 1), qRgb(0xe6, 0xea, 0xf0));

    const QRgb keyword = qRgb(0x2a, 0x5c, 0xd0), name = qRgb(0x40, 0x44, 0x4c), literal = qRgb(0xc0, 0x5a, 0x1e);
    const struct {
        int x, y, length;
        QRgb colour;
    } words[] = {
        {8, 6, 5, keyword},
        {14, 6, 7, name},
        {10, 9, 4, name},
        {15, 9, 6, literal},
        {10, 12, 8, name},
        {8, 15, 4, keyword},
        {8, 18, 3, name},
    };
    // Bars are 1.6 high on a pitch of 3, which leaves a gap between lines; a radius of 0.8, half
    // the height, rounds their ends fully.
    for (const auto& w : words)
        c.fill(rounded(QRectF(w.x, w.y, w.length, 1.6), 0.8), w.colour);
    c.fill(circle(QPointF(12.3, 19.2), 0.9), qRgb(0xd0, 0x20, 0x20));
    box(c, QRect(14, 17, 1, 3), Black);

    const QRectF popup(12, 19, 17, 11);
    shadow(c, popup.translated(0.8, 1.2), 1.5);
    panel(c, popup, 1.5, qRgb(0x50, 0x60, 0x78), White);
    for (int i = 0; i < 3; ++i) {
        // Rows fall at y 21, 24 and 27, with bars 9, 7 and 5 long. The middle row's highlight
        // spans y 23 to 25, so its bar turns white to stay readable.
        const int y = 21 + i * 3;
        const bool current = i == 1;
        if (current)
            gradient(c, QRect(13, y - 1, 15, 3), qRgb(0x4a, 0x8c, 0xf0), qRgb(0x1e, 0x5c, 0xc8));
        const QRgb kind = i == 2 ? qRgb(0x2a, 0x9a, 0x48) : qRgb(0x8a, 0x40, 0xc0);
        c.fill(rounded(QRectF(14, y - 0.5, 2, 2), 0.5), kind);
        hline(c, 17, y, 9 - i * 2, current ? White : qRgb(0x50, 0x54, 0x5c));
    }
}

} // namespace

FORM_ICON_DRAWING(Colours::True, drawDotpick)
