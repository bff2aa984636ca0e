// The icon of dropfield, which mkicon draws (tools/IconKit.h): an editable
// combo box with its list dropped down.

#include "IconKit.h"

#include <cmath>

namespace {

using namespace iconkit;

void drawDropfield(Canvas& c)
{
    const QRect field(1, 2, 30, 10);
    sunkenField(c, field);
    hline(c, 4, 6, 14, Black);
    const QRect button(21, 4, 8, 6);
    box(c, button, Silver);
    bevel(c, button, White, Black);
    c.fill(triangle(QPointF(22.5, 6), QPointF(27.5, 6), QPointF(25, 8.5)), Black);

    const QRect list(1, 12, 30, 18);
    outline(c, list, Black);
    box(c, list.adjusted(1, 1, -1, -1), White);
    listRows(c, list.adjusted(2, 2, -2, -2), 2, 3);
}

} // namespace

FORM_ICON_DRAWING(Colours::Palette16, drawDropfield)
