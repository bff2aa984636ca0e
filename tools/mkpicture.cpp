// mkpicture draws overlabel's picture: a Windows bitmap of 800 x 600 pixels,
// 4 bits per pixel with a 16-colour palette, uncompressed. The field is a
// fine checker of navy and black; a white emblem and white lettering stand
// near the centre, above the place where the program lays its caption,
// which stays plain field.
//
//   mkpicture bmp <output.bmp>     the bitmap itself
//   mkpicture lines <output.json>  its base64 as a JSON list of strings of
//                                  76 characters, for the form description
//
// Every pixel is decided with integer arithmetic, so the output is the same
// byte for byte on every machine.

#include <QByteArray>
#include <QSaveFile>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int Width = 800;
constexpr int Height = 600;
constexpr int RowBytes = Width / 2; // Two pixels a byte; 400 is already a multiple of 4.
constexpr int PaletteSize = 16;
constexpr int HeaderBytes = 14 + 40 + PaletteSize * 4;
constexpr int PixelBytes = RowBytes * Height;
constexpr int Base64LineLength = 76;

// The classic 16 colours as 0xRRGGBB, in their usual order.
constexpr std::array<std::uint32_t, PaletteSize> Palette = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
    0x008080, 0xc0c0c0, 0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
constexpr int Black = 0;
constexpr int Navy = 4;
constexpr int White = 15;

// The emblem: a ring around a five-pointed star.
constexpr int EmblemX = 400;
constexpr int EmblemY = 190;
constexpr int RingOuter = 90;
constexpr int RingInner = 76;
// The star's points and notches, from the top clockwise, relative to the
// emblem's centre.
constexpr std::array<std::array<int, 2>, 10> Star
    = {{{0, -62}, {14, -19}, {59, -19}, {23, 7}, {36, 50}, {0, 24}, {-36, 50}, {-23, 7}, {-59, -19}, {-14, -19}}};

// The lettering: block letters of 5 x 7 cells, each cell 6 pixels square.
constexpr const char* Word = "OVERLABEL";
constexpr int Cell = 6;
constexpr int LetterGap = 6;
constexpr int WordTop = 330;
constexpr int RuleTop = WordTop + 7 * Cell + 12;
constexpr int RuleHeight = 4;

struct Glyph {
    char letter;
    std::array<const char*, 7> rows;
};

constexpr std::array<Glyph, 7> Glyphs = {{
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
}};

constexpr int wordWidth()
{
    const int letters = int(std::char_traits<char>::length(Word));
    return letters * 5 * Cell + (letters - 1) * LetterGap;
}
constexpr int WordLeft = EmblemX - wordWidth() / 2;

// Whether the centre of pixel (x, y) lies inside the star. Coordinates are
// doubled so that pixel centres are whole numbers, and the even-odd rule is
// decided by exact products.
bool inStar(int x, int y)
{
    const std::int64_t px = 2 * (x - EmblemX) + 1;
    const std::int64_t py = 2 * (y - EmblemY) + 1;
    bool inside = false;
    for (std::size_t i = 0, j = Star.size() - 1; i < Star.size(); j = i++) {
        const std::int64_t xi = 2 * Star[i][0], yi = 2 * Star[i][1];
        const std::int64_t xj = 2 * Star[j][0], yj = 2 * Star[j][1];
        if ((yi > py) == (yj > py))
            continue;
        // The edge crosses the row; is the crossing right of the pixel?
        const std::int64_t lhs = (px - xi) * (yj - yi);
        const std::int64_t rhs = (py - yi) * (xj - xi);
        if (yj > yi ? lhs < rhs : lhs > rhs)
            inside = !inside;
    }
    return inside;
}

bool inRing(int x, int y)
{
    const std::int64_t dx = 2 * (x - EmblemX) + 1;
    const std::int64_t dy = 2 * (y - EmblemY) + 1;
    const std::int64_t d2 = dx * dx + dy * dy;
    return d2 <= 4 * RingOuter * RingOuter && d2 >= 4 * RingInner * RingInner;
}

bool inLettering(int x, int y)
{
    if (y >= RuleTop && y < RuleTop + RuleHeight)
        return x >= WordLeft && x < WordLeft + wordWidth();
    if (y < WordTop || y >= WordTop + 7 * Cell || x < WordLeft)
        return false;
    const int advance = 5 * Cell + LetterGap;
    const int index = (x - WordLeft) / advance;
    const int column = (x - WordLeft) % advance / Cell;
    if (index >= int(std::char_traits<char>::length(Word)) || column >= 5)
        return false;
    for (const Glyph& glyph : Glyphs) {
        if (glyph.letter == Word[index])
            return glyph.rows[(y - WordTop) / Cell][column] == '#';
    }
    return false;
}

int colourAt(int x, int y)
{
    if (inRing(x, y) || inStar(x, y) || inLettering(x, y))
        return White;
    return (x + y) % 2 == 0 ? Navy : Black;
}

void put16(QByteArray& out, std::uint32_t value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8 & 0xff));
}

void put32(QByteArray& out, std::uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

QByteArray bitmap()
{
    QByteArray out;
    out.reserve(HeaderBytes + PixelBytes);
    // File header.
    out.append("BM");
    put32(out, HeaderBytes + PixelBytes);
    put32(out, 0);
    put32(out, HeaderBytes);
    // Information header: bottom-up rows, no compression, 96 pixels per inch.
    put32(out, 40);
    put32(out, Width);
    put32(out, Height);
    put16(out, 1);
    put16(out, 4);
    put32(out, 0);
    put32(out, PixelBytes);
    put32(out, 3780);
    put32(out, 3780);
    put32(out, PaletteSize);
    put32(out, 0);
    for (const std::uint32_t rgb : Palette) {
        out.append(char(rgb & 0xff));
        out.append(char(rgb >> 8 & 0xff));
        out.append(char(rgb >> 16 & 0xff));
        out.append('\0');
    }
    for (int row = 0; row < Height; ++row) {
        const int y = Height - 1 - row;
        for (int x = 0; x < Width; x += 2)
            out.append(char(colourAt(x, y) << 4 | colourAt(x + 1, y)));
    }
    return out;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray base64 = data.toBase64();
    QByteArray out = "[\n";
    for (qsizetype at = 0; at < base64.size(); at += Base64LineLength) {
        out += "\"" + base64.mid(at, Base64LineLength) + "\"";
        out += at + Base64LineLength < base64.size() ? ",\n" : "\n";
    }
    out += "]\n";
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool lines = argc == 3 && std::strcmp(argv[1], "lines") == 0;
    if (argc != 3 || (!lines && std::strcmp(argv[1], "bmp") != 0)) {
        std::fprintf(stderr, "usage: mkpicture bmp <output.bmp>\n       mkpicture lines <output.json>\n");
        return 2;
    }
    const QByteArray picture = bitmap();
    const QByteArray output = lines ? base64Lines(picture) : picture;
    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(output) != output.size() || !file.commit()) {
        std::fprintf(stderr, "mkpicture: cannot write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}
