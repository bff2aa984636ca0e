// mkicon draws the 32 x 32 application icon of one program and writes it as
// a PNG. It runs during the build, so it uses only QImage and plain pixel
// arithmetic: no application object, no display and no fonts. Given a larger
// size, a multiple of 32, it writes the same picture with each pixel
// repeated, so that menus showing a large icon get the drawing unblurred.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <numbers>
#include <utility>

namespace {

constexpr int IconSize = 32;

// The classic 16-colour set, less dark magenta: a palette PNG keeps its
// transparency in a palette entry, so one colour gives way to "transparent"
// to keep the palette at 16 entries.
constexpr QRgb Transparent = 0x00000000;
constexpr QRgb Black = 0xff000000;
constexpr QRgb Maroon = 0xff800000;
constexpr QRgb Green = 0xff008000;
constexpr QRgb Olive = 0xff808000;
constexpr QRgb Navy = 0xff000080;
constexpr QRgb Teal = 0xff008080;
constexpr QRgb Silver = 0xffc0c0c0;
constexpr QRgb Gray = 0xff808080;
constexpr QRgb Red = 0xffff0000;
constexpr QRgb Lime = 0xff00ff00;
constexpr QRgb Yellow = 0xffffff00;
constexpr QRgb Blue = 0xff0000ff;
constexpr QRgb Fuchsia = 0xffff00ff;
constexpr QRgb Aqua = 0xff00ffff;
constexpr QRgb White = 0xffffffff;

const QVector<QRgb> Palette16 = {
    Transparent, Black, Maroon, Green, Olive, Navy, Teal, Silver, Gray, Red, Lime, Yellow, Blue, Fuchsia, Aqua, White};

// A shape is a region of the icon given by a test of whether a point lies
// inside it; bounds only limits which pixels are sampled.
struct Shape {
    QRectF bounds;
    std::function<bool(qreal, qreal)> inside;
};

// A canvas either blends anti-aliased coverage into a 32-bit image or, for
// the 16-colour icons, sets whole pixels so that every pixel stays an exact
// palette colour.
class Canvas {
public:
    explicit Canvas(bool smooth)
        : m_image(IconSize, IconSize, QImage::Format_ARGB32)
        , m_clip(0, 0, IconSize, IconSize)
        , m_smooth(smooth)
    {
        m_image.fill(Transparent);
    }

    const QImage& image() const { return m_image; }
    void setClip(const QRect& clip) { m_clip = clip & QRect(0, 0, IconSize, IconSize); }
    void resetClip() { setClip(QRect(0, 0, IconSize, IconSize)); }

    // Coverage counts 256ths of the pixel that the shape covers.
    void plot(int x, int y, QRgb colour, int coverage = 256)
    {
        if (!m_clip.contains(x, y) || coverage <= 0 || qAlpha(colour) == 0)
            return;
        if (!m_smooth) {
            if (coverage >= 128)
                m_image.setPixel(x, y, colour);
            return;
        }
        const QRgb under = m_image.pixel(x, y);
        const int sa = qAlpha(colour) * std::min(coverage, 256) / 256;
        const int da = qAlpha(under) * (255 - sa) / 255;
        const int a = sa + da;
        if (a == 0)
            return;
        const auto mix = [&](int s, int d) { return (s * sa + d * da + a / 2) / a; };
        m_image.setPixel(x, y,
            qRgba(mix(qRed(colour), qRed(under)), mix(qGreen(colour), qGreen(under)), mix(qBlue(colour), qBlue(under)),
                a));
    }

    // Each pixel is sampled on a 4 x 4 grid, which gives soft edges on the
    // smooth canvas and a symmetric half-coverage rule on the hard one.
    void fill(const Shape& shape, QRgb colour)
    {
        const QRect box = shape.bounds.toAlignedRect() & m_clip;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                int hits = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i)
                        hits += shape.inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) ? 1 : 0;
                plot(x, y, colour, hits * 16);
            }
        }
    }

private:
    QImage m_image;
    QRect m_clip;
    bool m_smooth;
};

QRgb mix(QRgb a, QRgb b, int t, int range)
{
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

// Light on the top and left edges with dark on the others reads as raised;
// swapping the two reads as sunken.
void bevel(Canvas& c, const QRect& r, QRgb topLeft, QRgb bottomRight)
{
    hline(c, r.left(), r.bottom(), r.width(), bottomRight);
    box(c, QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    hline(c, r.left(), r.top(), r.width() - 1, topLeft);
    box(c, QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
}

void gradient(Canvas& c, const QRect& r, QRgb top, QRgb bottom)
{
    for (int y = 0; y < r.height(); ++y)
        hline(c, r.left(), r.top() + y, r.width(), mix(top, bottom, y, std::max(1, r.height() - 1)));
}

Shape rounded(const QRectF& r, qreal radius)
{
    return {r, [=](qreal x, qreal y) {
                if (!r.contains(x, y))
                    return false;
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
    return annulus(centre, radius, -1);
}

// A straight stroke with round caps: every point within half the width of
// the segment from a to b.
Shape capsule(QPointF a, QPointF b, qreal width)
{
    const qreal half = width / 2;
    const QPointF ab = b - a;
    const qreal length2 = QPointF::dotProduct(ab, ab);
    return {QRectF(a, b).normalized().adjusted(-half, -half, half, half), [=](qreal x, qreal y) {
                const QPointF ap = QPointF(x, y) - a;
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
                return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
            }};
}

Shape operator|(const Shape& a, const Shape& b)
{
    return {a.bounds.united(b.bounds), [=](qreal x, qreal y) { return a.inside(x, y) || b.inside(x, y); }};
}

// Probing the shape at eight points around each sample grows it by about
// the given width, which outlines composite shapes without tracing them.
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

// A rounded panel with a one-pixel border in its own colour.
void panel(Canvas& c, const QRectF& r, qreal radius, QRgb border, QRgb inside)
{
    c.fill(rounded(r, radius), border);
    c.fill(rounded(r.adjusted(1, 1, -1, -1), std::max<qreal>(radius - 1, 0)), inside);
}

// Stacked translucent boxes fade out like a blurred shadow.
void shadow(Canvas& c, const QRectF& r, qreal radius)
{
    for (int i = 0; i < 3; ++i)
        c.fill(rounded(r.adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5), radius + i * 0.5), qRgba(0, 0, 0, 40));
}

// A classic window: black frame, navy title bar, grey face.
void window(Canvas& c, const QRect& r)
{
    outline(c, r, Black);
    box(c, r.adjusted(1, 1, -1, -1), Silver);
    box(c, QRect(r.left() + 1, r.top() + 1, r.width() - 2, 4), Navy);
    box(c, QRect(r.right() - 4, r.top() + 2, 3, 2), Silver);
}

// A white field with the classic two-tone sunken border.
void sunkenField(Canvas& c, const QRect& r)
{
    bevel(c, r, Gray, White);
    bevel(c, r.adjusted(1, 1, -1, -1), Black, Silver);
    box(c, r.adjusted(2, 2, -2, -2), White);
}

void listRows(Canvas& c, const QRect& inside, int selected, int pitch)
{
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

struct Scenery {
    QRgb skyTop, skyBottom, sun, farHill, hill;
};

// Hills are arcs of large circles, sized by the frame, so one picture fits
// any frame.
void landscape(Canvas& c, const QRect& r, const Scenery& colours)
{
    const qreal w = r.width();
    c.setClip(r);
    gradient(c, r, colours.skyTop, colours.skyBottom);
    c.fill(circle(QPointF(r.right() - 4.5, r.top() + 5.5), 3.2), colours.sun);
    c.fill(circle(QPointF(r.left() + 0.1 * w, r.bottom() + 0.5 * w), 0.7 * w), colours.farHill);
    c.fill(circle(QPointF(r.right(), r.bottom() + 0.7 * w), 0.8 * w), colours.hill);
    c.resetClip();
}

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
    for (const auto& w : words)
        c.fill(rounded(QRectF(w.x, w.y, w.length, 1.6), 0.8), w.colour);
    c.fill(circle(QPointF(12.3, 19.2), 0.9), qRgb(0xd0, 0x20, 0x20));
    box(c, QRect(14, 17, 1, 3), Black);

    const QRectF popup(12, 19, 17, 11);
    shadow(c, popup.translated(0.8, 1.2), 1.5);
    panel(c, popup, 1.5, qRgb(0x50, 0x60, 0x78), White);
    for (int i = 0; i < 3; ++i) {
        const int y = 21 + i * 3;
        const bool current = i == 1;
        if (current)
            gradient(c, QRect(13, y - 1, 15, 3), qRgb(0x4a, 0x8c, 0xf0), qRgb(0x1e, 0x5c, 0xc8));
        const QRgb kind = i == 2 ? qRgb(0x2a, 0x9a, 0x48) : qRgb(0x8a, 0x40, 0xc0);
        c.fill(rounded(QRectF(14, y - 0.5, 2, 2), 0.5), kind);
        hline(c, 17, y, 9 - i * 2, current ? White : qRgb(0x50, 0x54, 0x5c));
    }
}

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

void drawColshow(Canvas& c)
{
    window(c, QRect(0, 1, 32, 30));
    for (int column = 0; column < 3; ++column) {
        const QRect list(2 + column * 10, 8, 9, 21);
        sunkenField(c, list);
        listRows(c, list.adjusted(2, 2, -2, -2), (column * 2 + 1) % 5, 3);
    }
}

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

struct Program {
    const char* name;
    bool trueColour;
    void (*draw)(Canvas&);
};

constexpr Program Programs[] = {
    {"dotpick", true, drawDotpick},
    {"panview", true, drawPanview},
    {"colshow", false, drawColshow},
    {"pwdform", false, drawPwdform},
    {"overlabel", false, drawOverlabel},
    {"dropfield", false, drawDropfield},
};

// Returns a null image if a drawing used a colour outside the palette, so
// that such a mistake stops the build instead of shipping a wrong icon.
QImage toPalette16(const QImage& image)
{
    QImage indexed(image.size(), QImage::Format_Indexed8);
    indexed.setColorTable(Palette16);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const auto found = std::find(Palette16.begin(), Palette16.end(), image.pixel(x, y));
            if (found == Palette16.end())
                return QImage();
            indexed.setPixel(x, y, uint(found - Palette16.begin()));
        }
    }
    return indexed;
}

void printNames(FILE* out)
{
    for (const Program& p : Programs)
        std::fprintf(out, " %s", p.name);
    std::fputc('\n', out);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: mkicon <program> <output.png> [size, a multiple of 32]\nprograms:");
        printNames(stderr);
        return 2;
    }
    const auto program = std::find_if(
        std::begin(Programs), std::end(Programs), [&](const Program& p) { return std::strcmp(p.name, argv[1]) == 0; });
    if (program == std::end(Programs)) {
        std::fprintf(stderr, "mkicon: unknown program '%s'; known programs:", argv[1]);
        printNames(stderr);
        return 1;
    }

    int size = IconSize;
    if (argc == 4) {
        char* end = nullptr;
        const long asked = std::strtol(argv[3], &end, 10);
        if (*argv[3] == '\0' || *end != '\0' || asked < IconSize || asked > 16 * IconSize || asked % IconSize != 0) {
            std::fprintf(stderr, "mkicon: the size '%s' is not a multiple of %d from %d to %d\n", argv[3], IconSize,
                IconSize, 16 * IconSize);
            return 2;
        }
        size = int(asked);
    }

    Canvas canvas(program->trueColour);
    program->draw(canvas);
    QImage icon = program->trueColour ? canvas.image() : toPalette16(canvas.image());
    if (icon.isNull()) {
        std::fprintf(stderr, "mkicon: the icon of %s uses a colour outside its palette\n", program->name);
        return 3;
    }
    // Fast scaling by a whole factor repeats pixels and keeps the palette.
    if (size != IconSize)
        icon = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "mkicon: cannot write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}
