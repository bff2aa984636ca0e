#include "graphics/TFont.h"

#include <QFontMetrics>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int PixelsPerInch = 96;

// Qt sizes a font by its character height; a cell also holds the internal
// leading above the characters. This is the largest character height whose
// cell fits in `cell` pixels.
int pixelSizeForCell(QFont font, int cell)
{
    const auto cellOf = [&font](int pixelSize) {
        font.setPixelSize(pixelSize);
        return QFontMetrics(font).height();
    };
    const int first = cellOf(cell);
    int size = std::max(1, int(std::lround(double(cell) * cell / std::max(1, first))));
    while (size > 1 && cellOf(size) > cell)
        --size;
    while (size < cell && cellOf(size + 1) <= cell)
        ++size;
    return size;
}

} // namespace

TFont::TFont(QObject* parent)
    : TPersistent(parent)
    , m_name(u"MS Sans Serif"_s)
{
}

template <class T>
void TFont::update(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void TFont::SetCharset(TFontCharset value)
{
    update(m_charset, value);
}
void TFont::SetColor(TColor value)
{
    update(m_color, value);
}
void TFont::SetHeight(int value)
{
    update(m_height, value);
}
void TFont::SetName(const QString& value)
{
    update(m_name, value);
}
void TFont::SetStyle(TFontStyles value)
{
    update(m_style, value);
}

int TFont::Size() const
{
    return int(std::lround(-m_height * 72.0 / PixelsPerInch));
}

void TFont::SetSize(int points)
{
    SetHeight(-int(std::lround(points * double(PixelsPerInch) / 72.0)));
}

void TFont::Assign(const TFont& other)
{
    if (*this == other)
        return;
    m_charset = other.m_charset;
    m_color = other.m_color;
    m_height = other.m_height;
    m_name = other.m_name;
    m_style = other.m_style;
    emit changed();
}

QFont TFont::ToQFont() const
{
    QFont font(m_name);
    font.setPixelSize(std::max(1, std::abs(m_height)));
    if (m_height > 0)
        font.setPixelSize(pixelSizeForCell(font, m_height));
    font.setBold(m_style.testFlag(fsBold));
    font.setItalic(m_style.testFlag(fsItalic));
    font.setUnderline(m_style.testFlag(fsUnderline));
    font.setStrikeOut(m_style.testFlag(fsStrikeOut));
    return font;
}

bool operator==(const TFont& a, const TFont& b)
{
    return a.m_charset == b.m_charset && a.m_color == b.m_color && a.m_height == b.m_height && a.m_name == b.m_name
        && a.m_style == b.m_style;
}
