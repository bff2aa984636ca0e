// IconKit is what the programs' icon drawings (<program>/Icon.cpp) are made
// with: a 32 x 32 canvas, the classic 16 colours, shapes given by a test of
// whether a point lies inside them, and the pieces that several icons share.
// mkicon (mkicon.cpp) is built with every program's drawing and the table
// of them that the build writes (finish_form_programs() in
// shell/FormProgram.cmake).
//
// A drawing ends with FORM_ICON_DRAWING(<colours>, <function>): a true-colour
// icon keeps its anti-aliased pixels, a Palette16 one has every pixel set
// whole, in one of the 16 colours, or mkicon refuses it.

#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <functional>
#include <iterator>

namespace iconkit {

constexpr int IconSize = 32;

// The classic 16 colours, less dark magenta, which gives way to transparent
// (see mkicon's palette).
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

QRgb mix(QRgb a, QRgb b, int t, int range);

void box(Canvas& c, const QRect& r, QRgb colour);

void hline(Canvas& c, int x, int y, int length, QRgb colour);

void outline(Canvas& c, const QRect& r, QRgb colour);

// Light on the top and left edges with dark on the others reads as raised;
// swapping the two reads as sunken.
void bevel(Canvas& c, const QRect& r, QRgb topLeft, QRgb bottomRight);

void gradient(Canvas& c, const QRect& r, QRgb top, QRgb bottom);

Shape rounded(const QRectF& r, qreal radius);

Shape annulus(QPointF centre, qreal outer, qreal inner);

Shape circle(QPointF centre, qreal radius);

// A straight stroke with round caps: every point within half the width of
// the segment from a to b.
Shape capsule(QPointF a, QPointF b, qreal width);

Shape triangle(QPointF a, QPointF b, QPointF p);

Shape operator|(const Shape& a, const Shape& b);

// Probing the shape at eight points around each sample grows it by about
// the given width, which outlines composite shapes without tracing them.
void outlined(Canvas& c, const Shape& shape, qreal width, QRgb edge, QRgb face);

// A rounded panel with a one-pixel border in its own colour.
void panel(Canvas& c, const QRectF& r, qreal radius, QRgb border, QRgb inside);

// Stacked translucent boxes fade out like a blurred shadow.
void shadow(Canvas& c, const QRectF& r, qreal radius);

// A classic window: black frame, navy title bar, grey face.
void window(Canvas& c, const QRect& r);

// A white field with the classic two-tone sunken border.
void sunkenField(Canvas& c, const QRect& r);

void listRows(Canvas& c, const QRect& inside, int selected, int pitch);

struct Scenery {
    QRgb skyTop, skyBottom, sun, farHill, hill;
};

// Hills are arcs of large circles, sized by the frame, so one picture fits
// any frame.
void landscape(Canvas& c, const QRect& r, const Scenery& colours);

enum class Colours { Palette16, True };

struct IconDrawing {
    Colours colours;
    void (*draw)(Canvas&);
};

// The table of every program's drawing, by program name.
struct NamedDrawing {
    const char* name;
    const IconDrawing* drawing;
};
extern const NamedDrawing Drawings[];
extern const int DrawingCount;

} // namespace iconkit

// The build compiles each drawing with FORM_ICON_SYMBOL naming it.
#define FORM_ICON_DRAWING(colours, function)                                                                           \
    namespace iconkit {                                                                                                \
    extern const IconDrawing FORM_ICON_SYMBOL;                                                                         \
    const IconDrawing FORM_ICON_SYMBOL{colours, function};                                                             \
    }
