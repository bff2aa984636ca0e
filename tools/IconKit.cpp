// The shared pieces of the icon drawings (IconKit.h).

#include "IconKit.h"

#include <cmath>
#include <numbers>

namespace iconkit {

// Draws the pieces that icons share onto a canvas in two ways. Rectangular pieces go pixel by
// pixel through box and Canvas::plot, while curved and slanted ones are built as a Shape, a
// bounding rectangle plus a point test, which Canvas::fill samples. Larger pieces such as window,
// sunkenField and landscape layer these calls, later ones painting over earlier ones, so their
// order matters. The canvas clip discards whatever falls outside it.
QRgb mix(QRgb a, QRgb b, int t, int range)
{
    // Adding range / 2 rounds to nearest: from 0 to 255 at step 1 of 3 gives (255 + 1) / 3 = 85.
    // The range must not be zero.
    const auto channel = [&](int ca, int cb) { return (ca * (range - t) + cb * t + range / 2) / range; };
    return qRgba(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)),
        channel(qAlpha(a), qAlpha(b)));
}

void box(Canvas& c, const QRect& r, QRgb colour)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            c.plot(x, y, colour);
}

void hline(Canvas& c, int x, int y, int length, QRgb colour)
{
    box(c, QRect(x, y, length, 1), colour);
}

void outline(Canvas& c, const QRect& r, QRgb colour)
{
    hline(c, r.left(), r.top(), r.width(), colour);
    hline(c, r.left(), r.bottom(), r.width(), colour);
    box(c, QRect(r.left(), r.top(), 1, r.height()), colour);
    box(c, QRect(r.right(), r.top(), 1, r.height()), colour);
}

void bevel(Canvas& c, const QRect& r, QRgb topLeft, QRgb bottomRight)
{
    // The dark edges go first at full length; the light ones stop a pixel short, leaving the top
    // right and bottom left corners dark.
    hline(c, r.left(), r.bottom(), r.width(), bottomRight);
    box(c, QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    hline(c, r.left(), r.top(), r.width() - 1, topLeft);
    box(c, QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
}

void gradient(Canvas& c, const QRect& r, QRgb top, QRgb bottom)
{
    // Dividing by height - 1 makes the last row exactly the bottom colour; the minimum of 1 avoids
    // dividing by zero for a single row.
    for (int y = 0; y < r.height(); ++y)
        hline(c, r.left(), r.top() + y, r.width(), mix(top, bottom, y, std::max(1, r.height() - 1)));
}

Shape rounded(const QRectF& r, qreal radius)
{
    return {r, [=](qreal x, qreal y) {
                if (!r.contains(x, y))
                    return false;
                // Distances past the rectangle inset by the radius; both are positive only near a
                // corner. With radius 3, a point 1 in from both edges gives 4 + 4 <= 9, so it is
                // inside.
                const qreal dx = std::max({r.left() + radius - x, 0.0, x - (r.right() - radius)});
                const qreal dy = std::max({r.top() + radius - y, 0.0, y - (r.bottom() - radius)});
                return dx * dx + dy * dy <= radius * radius;
            }};
}

Shape annulus(QPointF centre, qreal outer, qreal inner)
{
    return {QRectF(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer), [=](qreal x, qreal y) {
                const qreal d = std::hypot(x - centre.x(), y - centre.y());
                return d <= outer && d >= inner;
            }};
}

Shape circle(QPointF centre, qreal radius)
{
    // A distance is never negative, so an inner radius of -1 leaves no hole, even at the centre.
    return annulus(centre, radius, -1);
}

Shape capsule(QPointF a, QPointF b, qreal width)
{
    const qreal half = width / 2;
    const QPointF ab = b - a;
    const qreal length2 = QPointF::dotProduct(ab, ab);
    return {QRectF(a, b).normalized().adjusted(-half, -half, half, half), [=](qreal x, qreal y) {
                const QPointF ap = QPointF(x, y) - a;
                // Clamping to the segment's ends makes the round caps; when a equals b the result
                // is a disc.
                const qreal t = length2 > 0 ? std::clamp(QPointF::dotProduct(ap, ab) / length2, 0.0, 1.0) : 0.0;
                const QPointF d = ap - t * ab;
                return QPointF::dotProduct(d, d) <= half * half;
            }};
}

Shape triangle(QPointF a, QPointF b, QPointF p)
{
    const auto side = [](QPointF from, QPointF to, qreal x, qreal y) {
        return (to.x() - from.x()) * (y - from.y()) - (to.y() - from.y()) * (x - from.x());
    };
    const QPointF low(std::min({a.x(), b.x(), p.x()}), std::min({a.y(), b.y(), p.y()}));
    const QPointF high(std::max({a.x(), b.x(), p.x()}), std::max({a.y(), b.y(), p.y()}));
    return {QRectF(low, high), [=](qreal x, qreal y) {
                const qreal s1 = side(a, b, x, y), s2 = side(b, p, x, y), s3 = side(p, a, x, y);
                // Accepting all signs alike lets the corners come in either winding order, and
                // zero keeps the edges inside.
                return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
            }};
}

Shape operator|(const Shape& a, const Shape& b)
{
    // Captures copies of both shapes, so temporaries can be combined.
    return {a.bounds.united(b.bounds), [=](qreal x, qreal y) { return a.inside(x, y) || b.inside(x, y); }};
}

void outlined(Canvas& c, const Shape& shape, qreal width, QRgb edge, QRgb face)
{
    const Shape grown{shape.bounds.adjusted(-width, -width, width, width), [&](qreal x, qreal y) {
                          for (int k = 0; k < 8; ++k) {
                              const qreal angle = k * std::numbers::pi / 4;
                              if (shape.inside(x + width * std::cos(angle), y + width * std::sin(angle)))
                                  return true;
                          }
                          return shape.inside(x, y);
                      }};
    c.fill(grown, edge);
    c.fill(shape, face);
}

void panel(Canvas& c, const QRectF& r, qreal radius, QRgb border, QRgb inside)
{
    c.fill(rounded(r, radius), border);
    c.fill(rounded(r.adjusted(1, 1, -1, -1), std::max<qreal>(radius - 1, 0)), inside);
}

void shadow(Canvas& c, const QRectF& r, qreal radius)
{
    // On the smooth canvas the overlaps accumulate: alpha 40, then 73, then 101 over transparent
    // pixels.
    for (int i = 0; i < 3; ++i)
        c.fill(rounded(r.adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5), radius + i * 0.5), qRgba(0, 0, 0, 40));
}

void window(Canvas& c, const QRect& r)
{
    outline(c, r, Black);
    box(c, r.adjusted(1, 1, -1, -1), Silver);
    box(c, QRect(r.left() + 1, r.top() + 1, r.width() - 2, 4), Navy);
    box(c, QRect(r.right() - 4, r.top() + 2, 3, 2), Silver);
}

void sunkenField(Canvas& c, const QRect& r)
{
    bevel(c, r, Gray, White);
    bevel(c, r.adjusted(1, 1, -1, -1), Black, Silver);
    box(c, r.adjusted(2, 2, -2, -2), White);
}

void listRows(Canvas& c, const QRect& inside, int selected, int pitch)
{
    // Only whole rows are drawn: a height of 10 with pitch 3 holds three. The pitch must be
    // positive, or the loop cannot advance.
    for (int row = 0, y = inside.top(); y + pitch <= inside.bottom() + 1; ++row, y += pitch) {
        const int length = inside.width() - 2 - (row * 3) % 4;
        if (row == selected) {
            box(c, QRect(inside.left(), y, inside.width(), pitch), Navy);
            hline(c, inside.left() + 1, y + pitch / 2, length, White);
        } else {
            hline(c, inside.left() + 1, y + pitch / 2, length, Black);
        }
    }
}

void landscape(Canvas& c, const QRect& r, const Scenery& colours)
{
    const qreal w = r.width();
    // Keeps the hill circles, which reach beyond the frame, inside it. The reset afterwards opens
    // the whole canvas rather than restoring a caller's clip.
    c.setClip(r);
    gradient(c, r, colours.skyTop, colours.skyBottom);
    c.fill(circle(QPointF(r.right() - 4.5, r.top() + 5.5), 3.2), colours.sun);
    c.fill(circle(QPointF(r.left() + 0.1 * w, r.bottom() + 0.5 * w), 0.7 * w), colours.farHill);
    c.fill(circle(QPointF(r.right(), r.bottom() + 0.7 * w), 0.8 * w), colours.hill);
    c.resetClip();
}

} // namespace iconkit
