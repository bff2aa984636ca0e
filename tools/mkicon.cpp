// mkicon draws the 32 x 32 application icon of one program and writes it as
// a PNG. It runs during the build, so it uses only QImage and plain pixel
// arithmetic: no application object, no display and no fonts. Given a larger
// size, a multiple of 32, it writes the same picture with each pixel
// repeated, so that menus showing a large icon get the drawing unblurred.
// Each program's drawing is its folder's Icon.cpp, built into mkicon with
// the table of them (IconKit.h).

#include "IconKit.h"

#include <QImage>
#include <QString>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace iconkit;

// The classic 16-colour set, less dark magenta: a palette PNG keeps its
// transparency in a palette entry, so one colour gives way to "transparent"
// to keep the palette at 16 entries.
const QVector<QRgb> Palette16 = {
    Transparent, Black, Maroon, Green, Olive, Navy, Teal, Silver, Gray, Red, Lime, Yellow, Blue, Fuchsia, Aqua, White};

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
    for (int i = 0; i < DrawingCount; ++i)
        std::fprintf(out, " %s", Drawings[i].name);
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
    const NamedDrawing* const end = Drawings + DrawingCount;
    const NamedDrawing* const program
        = std::find_if(Drawings, end, [&](const NamedDrawing& p) { return std::strcmp(p.name, argv[1]) == 0; });
    if (program == end) {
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

    const bool trueColour = program->drawing->colours == Colours::True;
    Canvas canvas(trueColour);
    program->drawing->draw(canvas);
    QImage icon = trueColour ? canvas.image() : toPalette16(canvas.image());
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
