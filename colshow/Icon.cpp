// The icon of colshow, which mkicon draws (tools/IconKit.h): a window with
// three list boxes.

#include "IconKit.h"

#include <cmath>

namespace {

using namespace iconkit;

void drawColshow(Canvas& c)
{
    window(c, QRect(0, 1, 32, 30));
    for (int column = 0; column < 3; ++column) {
        const QRect list(2 + column * 10, 8, 9, 21);
        sunkenField(c, list);
        listRows(c, list.adjusted(2, 2, -2, -2), (column * 2 + 1) % 5, 3);
    }
}

} // namespace

FORM_ICON_DRAWING(Colours::Palette16, drawColshow)
