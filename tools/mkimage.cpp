// mkimage draws the sample picture that panview shows and writes it as a
// 24-bit bitmap. It runs during the build, so it uses only QImage and plain
// pixel arithmetic: no application object, no display and no fonts.
//
//   mkimage <output.bmp> [<width> <height>]     (800 x 600 by default)
//
// The picture is a landscape under a grid that labels every 100 pixels with
// tick marks, so that any scroll shows, and each corner holds an emblem of
// its own, so that the edges of the picture can be told apart in the frame.

#include <QImage>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

QRgb blend(QRgb a, QRgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto channel = [t](int ca, int cb) { return int(std::lround(ca + (cb - ca) * t)); };
    return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)));
}

// Sky, sun, two ranges of hills and a lake, scaled to the picture.
QRgb landscape(int x, int y, int width, int height)
{
    const double u = double(x) / width;
    const double v = double(y) / height;
    QRgb colour = blend(qRgb(40, 90, 170), qRgb(250, 200, 150), v / 0.6);
    const double sunX = 0.68 - u;
    const double sunY = (0.3 - v) * height / width;
    if (std::hypot(sunX, sunY) < 0.07)
        colour = qRgb(255, 230, 90);
    const double far = 0.55 + 0.06 * std::sin(u * 17.0) + 0.03 * std::sin(u * 41.0 + 1.0);
    const double near = 0.68 + 0.05 * std::sin(u * 9.0 + 2.0) + 0.02 * std::sin(u * 57.0);
    if (v > far)
        colour = blend(qRgb(90, 110, 150), qRgb(60, 80, 110), (v - far) * 8);
    if (v > near)
        colour = blend(qRgb(70, 140, 60), qRgb(30, 80, 30), (v - near) * 4);
    if (v > 0.8 && std::abs(u - 0.35) < 0.25 - (v - 0.8))
        colour = blend(qRgb(60, 130, 200), qRgb(20, 60, 140), (v - 0.8) * 5) ^ ((x / 3 + y) % 7 == 0 ? 0x101010 : 0);
    return colour;
}

// The grid: a thin line every 50 pixels, a thicker one every 100, and tick
// marks every 10 pixels along the thick lines.
bool onGrid(int x, int y)
{
    if (x % 50 == 0 || y % 50 == 0)
        return true;
    if ((x % 100 <= 1) || (y % 100 <= 1))
        return true;
    const bool nearVertical = x % 100 < 5 || x % 100 > 96;
    const bool nearHorizontal = y % 100 < 5 || y % 100 > 96;
    return (nearVertical && y % 10 == 0) || (nearHorizontal && x % 10 == 0);
}

constexpr int Emblem = 64;

// Each corner's emblem, in coordinates from that corner; false where the
// corner shows the landscape.
bool emblem(int corner, int x, int y, QRgb& colour)
{
    if (x >= Emblem || y >= Emblem)
        return false;
    const double cx = x - Emblem / 2 + 0.5;
    const double cy = y - Emblem / 2 + 0.5;
    switch (corner) {
    case 0: { // top left: red and white rings
        const int ring = int(std::hypot(cx, cy) / 4);
        if (ring > 7)
            return false;
        colour = ring % 2 ? qRgb(255, 255, 255) : qRgb(200, 20, 30);
        return true;
    }
    case 1: // top right: a blue and yellow chequer
        colour = ((x / 8) + (y / 8)) % 2 ? qRgb(250, 220, 0) : qRgb(0, 60, 200);
        return true;
    case 2: // bottom left: green and black diagonal stripes in a triangle
        if (x > y)
            return false;
        colour = ((x + y) / 6) % 2 ? qRgb(0, 0, 0) : qRgb(0, 200, 80);
        return true;
    default: { // bottom right: a purple diamond with an orange core
        const double d = std::abs(cx) + std::abs(cy);
        if (d > Emblem / 2)
            return false;
        colour = d < 10 ? qRgb(255, 140, 0) : (int(d) / 3) % 2 ? qRgb(120, 0, 160) : qRgb(230, 200, 255);
        return true;
    }
    }
}

QImage draw(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb colour = landscape(x, y, width, height);
            if (onGrid(x, y))
                colour = blend(colour, qRgb(255, 255, 255), 0.45);
            const int right = width - 1 - x;
            const int bottom = height - 1 - y;
            emblem(0, x, y, colour) || emblem(1, right, y, colour) || emblem(2, x, bottom, colour)
                || emblem(3, right, bottom, colour);
            // A one-pixel border in a colour of its own marks the picture's
            // edge, where it meets the frame.
            if (x == 0 || y == 0 || right == 0 || bottom == 0)
                colour = qRgb(255, 0, 255);
            line[x] = colour;
        }
    }
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: mkimage <output.bmp> [<width> <height>]\n");
        return 2;
    }
    int width = 800;
    int height = 600;
    if (argc == 4) {
        width = std::atoi(argv[2]);
        height = std::atoi(argv[3]);
        if (width < Emblem || height < Emblem || width > 20000 || height > 20000) {
            std::fprintf(stderr, "mkimage: the size must be from %d to 20000 pixels each way\n", Emblem);
            return 2;
        }
    }
    if (!draw(width, height).save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "mkimage: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
