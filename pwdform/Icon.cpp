// The icon of pwdform, which mkicon draws (tools/IconKit.h): a window with
// two masked fields and a key.

#include "IconKit.h"

#include <cmath>

namespace {

using namespace iconkit;

void drawPwdform(Canvas& c)
{
    window(c, QRect(0, 1, 32, 26));
    for (int field = 0; field < 2; ++field) {
        const QRect r(3, 8 + field * 9, 26, 9);
        sunkenField(c, r);
        for (int dot = 0; dot < 4 + field; ++dot)
            c.fill(circle(QPointF(7.5 + dot * 4, r.top() + 4.5), 1.6), Black);
    }

    const Shape key = annulus(QPointF(8, 25), 5, 2) | capsule(QPointF(12, 25), QPointF(28, 25), 2.2)
        | rounded(QRectF(22, 25, 2, 5), 0) | rounded(QRectF(26, 25, 2, 4), 0);
    outlined(c, key, 1, Black, Yellow);
    c.fill(annulus(QPointF(8, 25), 4, 3), Olive);
}

} // namespace

FORM_ICON_DRAWING(Colours::Palette16, drawPwdform)
