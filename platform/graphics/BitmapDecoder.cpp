#include "graphics/BitmapDecoder.h"

#include "core/Exception.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 FileHeaderSize = 14;
constexpr QRgb Black = 0xFF000000;

[[noreturn]] void notValid()
{
    throw EInvalidGraphic(u"Bitmap image is not valid"_s);
}

[[noreturn]] void tooLarge(qint64 width, qint64 height)
{
    throw EInvalidGraphic(u"Bitmap image is too large (%1 x %2 pixels)"_s.arg(width).arg(height));
}

template <typename T>
T field(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.data() + offset);
}

// The three families of header, told apart by their size. OS/2 2.x headers
// may be cut short after any field, and between 16 and 64 bytes every size
// but Windows' own three is one of them.
enum class Family { Os2v1, Os2v2, Windows };

Family familyOf(quint32 infoSize)
{
    switch (infoSize) {
    case 12: return Family::Os2v1;
    case 40:
    case 52:
    case 56:
    case 108:
    case 124: return Family::Windows;
    default: break;
    }
    if (infoSize >= 16 && infoSize <= 64)
        return Family::Os2v2;
    notValid();
}

// The values of the compression field.
enum : quint32 {
    Uncompressed = 0,
    RunLength8 = 1,
    RunLength4 = 2,
    BitFieldsOrHuffman = 3, // Huffman 1D in OS/2 2.x
    JpegOrRunLength24 = 4, // 24-bit run-length data in OS/2 2.x
    Png = 5,
    AlphaBitFields = 6,
};

BitmapDecoder::Channel channel(quint32 mask)
{
    BitmapDecoder::Channel channel;
    if (mask == 0)
        return channel;
    channel.mask = mask;
    channel.shift = std::countr_zero(mask);
    channel.top = mask >> channel.shift;
    // Only a run of set bits is a channel.
    if ((channel.top & (channel.top + 1)) != 0)
        notValid();
    if (channel.top <= 0xFF) {
        for (quint32 value = 0; value <= channel.top; ++value)
            channel.scaled[value] = uchar((value * 255 + channel.top / 2) / channel.top);
    }
    return channel;
}

uchar scaledValue(const BitmapDecoder::Channel& channel, quint32 pixel, uchar missing)
{
    if (channel.top == 0)
        return missing;
    const quint32 value = (pixel & channel.mask) >> channel.shift;
    if (channel.top <= 0xFF)
        return channel.scaled[value];
    return uchar((quint64(value) * 255 + channel.top / 2) / channel.top);
}

// A 64-bit pixel holds four signed fixed-point numbers of 13 fraction bits,
// the colours in linear light. Each clamped value from 0 to 1, as 8 bits:
// the colours encoded for the sRGB curve, the alpha as it is.
constexpr int LinearOne = 1 << 13;

const std::array<uchar, LinearOne + 1>& linearToSrgb()
{
    static const std::array<uchar, LinearOne + 1> table = [] {
        std::array<uchar, LinearOne + 1> values{};
        for (int i = 0; i <= LinearOne; ++i) {
            const double linear = double(i) / LinearOne;
            const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
            values[i] = uchar(std::lround(std::clamp(encoded, 0.0, 1.0) * 255));
        }
        return values;
    }();
    return table;
}

int clampedLinear(const uchar* bytes)
{
    return std::clamp(int(qFromLittleEndian<qint16>(bytes)), 0, LinearOne);
}

// One row of palette indices of `Bits` bits, the leftmost pixel in the
// high bits of its byte, a whole byte at a time: the shifts are then known
// when compiled, where a shift worked out for each pixel costs more than
// the rest of it.
template <int Bits>
void unpackIndices(const uchar* in, uchar* out, int width)
{
    constexpr int PerByte = 8 / Bits;
    constexpr uint Mask = (1u << Bits) - 1;
    int x = 0;
    for (; x + PerByte <= width; x += PerByte) {
        const uint byte = in[x / PerByte];
        for (int k = 0; k < PerByte; ++k)
            out[x + k] = uchar((byte >> (8 - Bits * (k + 1))) & Mask);
    }
    for (int k = 0; x < width; ++x, ++k)
        out[x] = uchar((in[x / PerByte] >> (8 - Bits * (k + 1))) & Mask);
}

} // namespace

BitmapDecoder::BitmapDecoder(QByteArrayView head, qint64 fileSize, qint64 limitBytes)
{
    if (head.size() < std::min<qint64>(fileSize, HeadBytes))
        notValid();
    if (head.size() < FileHeaderSize + 4 || !head.startsWith("BM"))
        notValid();
    m_offset = field<quint32>(head, 10);
    const quint32 infoSize = field<quint32>(head, 14);
    const Family family = familyOf(infoSize);
    if (head.size() < FileHeaderSize + infoSize)
        notValid();

    quint16 planes = 0;
    quint32 compression = Uncompressed;
    quint32 colours = 0;
    if (family == Family::Os2v1) {
        m_width = field<quint16>(head, 18);
        m_height = field<quint16>(head, 20);
        planes = field<quint16>(head, 22);
        m_bitCount = field<quint16>(head, 24);
    } else {
        m_width = field<qint32>(head, 18);
        m_height = field<qint32>(head, 22);
        planes = field<quint16>(head, 26);
        m_bitCount = field<quint16>(head, 28);
        if (infoSize >= 20)
            compression = field<quint32>(head, 30);
        if (infoSize >= 36)
            colours = field<quint32>(head, 46);
    }
    // A negative height stores the rows from the top down.
    m_topDown = m_height < 0;
    m_height = qAbs(m_height);
    if (planes != 1 || m_width <= 0 || m_height <= 0)
        notValid();

    bool masked = false;
    switch (compression) {
    case Uncompressed: m_encoding = Encoding::Pixels; break;
    case RunLength8: m_encoding = Encoding::Runs8; break;
    case RunLength4: m_encoding = Encoding::Runs4; break;
    case BitFieldsOrHuffman:
        if (family == Family::Os2v2)
            notValid();
        masked = true;
        break;
    case JpegOrRunLength24:
        if (family != Family::Os2v2)
            notValid();
        m_encoding = Encoding::Runs24;
        break;
    case AlphaBitFields:
        if (family != Family::Windows)
            notValid();
        masked = true;
        break;
    default: notValid();
    }
    const bool bitCountFits = [&] {
        switch (m_encoding) {
        case Encoding::Runs8: return m_bitCount == 8;
        case Encoding::Runs4: return m_bitCount == 4;
        case Encoding::Runs24: return m_bitCount == 24;
        case Encoding::Pixels: break;
        }
        if (masked)
            return m_bitCount == 16 || m_bitCount == 32;
        static constexpr std::array pixelBitCounts = {1, 2, 4, 8, 16, 24, 32, 64};
        return std::find(pixelBitCounts.begin(), pixelBitCounts.end(), m_bitCount) != pixelBitCounts.end();
    }();
    // Run-length data is stored from the bottom up only.
    if (!bitCountFits || (m_encoding != Encoding::Pixels && m_topDown))
        notValid();

    // Masks follow a header of 40 bytes and are part of the larger ones.
    qint64 maskBytes = 0;
    std::array<quint32, 4> masks = {0, 0, 0, 0};
    if (masked) {
        const bool alphaMask = infoSize >= 56 || (infoSize == 40 && compression == AlphaBitFields);
        if (infoSize == 40)
            maskBytes = alphaMask ? 16 : 12;
        if (head.size() < 54 + (alphaMask ? 16 : 12))
            notValid();
        masks = {field<quint32>(head, 54), field<quint32>(head, 58), field<quint32>(head, 62),
            alphaMask ? field<quint32>(head, 66) : 0};
    } else if (m_bitCount == 16) {
        masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (m_bitCount == 32) {
        masks = {0xFF0000, 0x00FF00, 0x0000FF, 0};
    }
    for (int i = 0; i < 4; ++i)
        m_channels[i] = channel(masks[i]);
    m_plainMasks = masks == std::array<quint32, 4>{0xFF0000, 0x00FF00, 0x0000FF, 0};
    m_alpha = masks[3] != 0 || m_bitCount == 64;

    // The palette lies between the headers and the pixels; what does not
    // fit there is not part of it.
    const qint64 paletteStart = FileHeaderSize + infoSize + maskBytes;
    if (m_offset < paletteStart || m_offset >= fileSize)
        notValid();
    m_palette.fill(Black);
    if (m_bitCount <= 8) {
        const qint64 entryBytes = family == Family::Os2v1 ? 3 : 4;
        const qint64 declared = colours != 0 ? qint64(colours) : qint64(1) << m_bitCount;
        const qint64 count = std::min({declared, qint64(1) << m_bitCount, (m_offset - paletteStart) / entryBytes});
        for (qint64 i = 0; i < count; ++i) {
            const qsizetype at = qsizetype(paletteStart + i * entryBytes);
            m_palette[i] = qRgb(uchar(head[at + 2]), uchar(head[at + 1]), uchar(head[at]));
        }
    }

    const qint64 dataBytes = fileSize - m_offset;
    if (m_encoding == Encoding::Pixels) {
        // Rows are padded to whole 32-bit words; the last one may lack its
        // padding.
        m_rowBytes = (m_width * m_bitCount + 31) / 32 * 4;
        const qint64 lastRowBytes = (m_width * m_bitCount + 7) / 8;
        if (lastRowBytes > dataBytes || m_height - 1 > (dataBytes - lastRowBytes) / m_rowBytes)
            notValid();
        m_end = m_offset + m_rowBytes * (m_height - 1) + lastRowBytes;
    } else {
        // A run takes two bytes (four of 24 bits) for at most 255 pixels.
        const qint64 mostPixels = dataBytes / (m_encoding == Encoding::Runs24 ? 4 : 2) * 255;
        if (m_width > mostPixels / m_height)
            notValid();
        // No encoder spends more than four bytes a pixel and four a row.
        m_end = std::min(fileSize, m_offset + 4 * (m_width + 1) * m_height + 2);
    }

    if (m_width > limitBytes / 4 / m_height)
        tooLarge(m_width, m_height);
}

QImage BitmapDecoder::blankImage() const
{
    const bool indexed = m_bitCount <= 8;
    QImage image(int(m_width), int(m_height),
        indexed ? QImage::Format_Indexed8 : (m_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32));
    if (image.isNull())
        tooLarge(m_width, m_height);
    if (indexed)
        image.setColorTable(QList<QRgb>(m_palette.begin(), m_palette.end()));
    return image;
}

QImage BitmapDecoder::decode(QByteArrayView file) const
{
    QImage image = blankImage();
    if (m_encoding == Encoding::Pixels) {
        if (file.size() < m_end)
            notValid();
        decodeRows(reinterpret_cast<const uchar*>(file.data()) + m_offset, 0, m_height, image, colours16());
    } else if (m_bitCount <= 8) {
        decodeRuns<uchar>(file, image);
    } else {
        decodeRuns<QRgb>(file, image);
    }
    return image;
}

QImage BitmapDecoder::decode(const ReadAt& read) const
{
    if (m_encoding != Encoding::Pixels) {
        QByteArray file(qsizetype(m_end), Qt::Uninitialized);
        file.truncate(read(0, file.data(), file.size()));
        return decode(file);
    }
    QImage image = blankImage();
    const std::vector<QRgb> colours = colours16();
    // About 64 KiB of rows at a time, at least one.
    const qint64 rowsAtOnce = std::max<qint64>(1, 0x10000 / m_rowBytes);
    QByteArray rows(qsizetype(rowsAtOnce * m_rowBytes), Qt::Uninitialized);
    for (qint64 row = 0; row < m_height; row += rowsAtOnce) {
        const qint64 count = std::min(rowsAtOnce, m_height - row);
        const qint64 offset = m_offset + row * m_rowBytes;
        const qint64 wanted = std::min(count * m_rowBytes, m_end - offset);
        if (read(offset, rows.data(), qsizetype(wanted)) < wanted)
            notValid();
        decodeRows(reinterpret_cast<const uchar*>(rows.constData()), row, count, image, colours);
    }
    return image;
}

// A picture of more 16-bit pixels than there are values looks each value up
// once.
std::vector<QRgb> BitmapDecoder::colours16() const
{
    std::vector<QRgb> colours;
    if (m_bitCount == 16 && m_width * m_height > 0x10000) {
        colours.resize(0x10000);
        for (quint32 pixel = 0; pixel < 0x10000; ++pixel)
            colours[pixel] = colourOf(pixel);
    }
    return colours;
}

QRgb BitmapDecoder::colourOf(quint32 pixel) const
{
    return qRgba(scaledValue(m_channels[0], pixel, 0), scaledValue(m_channels[1], pixel, 0),
        scaledValue(m_channels[2], pixel, 0), scaledValue(m_channels[3], pixel, 0xFF));
}

// Decodes `count` rows from `firstRow` on, in the order of the file, from
// `data`, which holds them from the first one's start.
void BitmapDecoder::decodeRows(
    const uchar* data, qint64 firstRow, qint64 count, QImage& image, const std::vector<QRgb>& table) const
{
    const int width = int(m_width);
    for (qint64 row = firstRow; row < firstRow + count; ++row) {
        const uchar* in = data + (row - firstRow) * m_rowBytes;
        uchar* line = image.scanLine(int(m_topDown ? row : m_height - 1 - row));
        auto* out = reinterpret_cast<QRgb*>(line);
        switch (m_bitCount) {
        case 8: std::copy_n(in, width, line); break;
        case 1: unpackIndices<1>(in, line, width); break;
        case 2: unpackIndices<2>(in, line, width); break;
        case 4: unpackIndices<4>(in, line, width); break;
        case 16:
            if (!table.empty()) {
                for (int x = 0; x < width; ++x)
                    out[x] = table[qFromLittleEndian<quint16>(in + 2 * x)];
            } else {
                for (int x = 0; x < width; ++x)
                    out[x] = colourOf(qFromLittleEndian<quint16>(in + 2 * x));
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
            break;
        case 32:
            if (m_plainMasks) {
                for (int x = 0; x < width; ++x)
                    out[x] = Black | qFromLittleEndian<quint32>(in + 4 * x);
            } else {
                for (int x = 0; x < width; ++x)
                    out[x] = colourOf(qFromLittleEndian<quint32>(in + 4 * x));
            }
            break;
        case 64: {
            const auto& srgb = linearToSrgb();
            for (int x = 0; x < width; ++x) {
                const uchar* p = in + 8 * x;
                const int alpha = clampedLinear(p + 6);
                out[x] = qRgba(srgb[clampedLinear(p + 4)], srgb[clampedLinear(p + 2)], srgb[clampedLinear(p)],
                    (alpha * 255 + LinearOne / 2) / LinearOne);
            }
            break;
        }
        default: Q_UNREACHABLE();
        }
    }
}

// Run-length data is a series of codes: a count and a value make a run of
// equal pixels; a zero count is followed by an escape: the end of a row, the
// end of the picture, a delta that moves right and up by two counts, or an
// absolute run of that many pixels stored one by one, padded to an even
// number of bytes. Pixels beyond a row's end are dropped, codes beyond the
// picture's top end it, and whatever the codes do not reach keeps the colour
// the picture is filled with first.
template <typename Pixel>
void BitmapDecoder::decodeRuns(QByteArrayView file, QImage& image) const
{
    // Palette pictures hold indices, the rest colours.
    const auto colour = [&](uint index) -> Pixel {
        if constexpr (std::is_same_v<Pixel, uchar>)
            return uchar(index);
        else
            return m_palette[index];
    };
    if constexpr (std::is_same_v<Pixel, uchar>)
        image.fill(0);
    else
        image.fill(m_encoding == Encoding::Runs24 ? Black : m_palette[0]);
    const auto* data = reinterpret_cast<const uchar*>(file.data());
    const qint64 end = std::min<qint64>(file.size(), m_end);
    qint64 at = m_offset;
    qint64 x = 0;
    qint64 y = 0;
    Pixel* line = reinterpret_cast<Pixel*>(image.scanLine(int(m_height - 1)));
    const auto put = [&](Pixel value) {
        if (x < m_width)
            line[x] = value;
        ++x;
    };
    const auto nibble = [&](uchar byte, qint64 i) { return colour(i % 2 == 0 ? byte >> 4 : byte & 0x0F); };
    while (at < end) {
        const int count = data[at++];
        if (count > 0) {
            Pixel colours[2];
            if (m_encoding == Encoding::Runs24) {
                if (end - at < 3)
                    break;
                if constexpr (std::is_same_v<Pixel, QRgb>)
                    colours[0] = colours[1] = qRgb(data[at + 2], data[at + 1], data[at]);
                at += 3;
            } else {
                if (at >= end)
                    break;
                const uchar value = data[at++];
                colours[0] = m_encoding == Encoding::Runs8 ? colour(value) : nibble(value, 0);
                colours[1] = m_encoding == Encoding::Runs8 ? colour(value) : nibble(value, 1);
            }
            for (qint64 i = 0; i < count && x + i < m_width; ++i)
                line[x + i] = colours[i % 2];
            x += count;
            continue;
        }
        if (at >= end)
            break;
        const int escape = data[at++];
        if (escape == 1)
            break;
        if (escape == 0 || escape == 2) {
            if (escape == 0) {
                x = 0;
                ++y;
            } else {
                if (end - at < 2)
                    break;
                x += data[at];
                y += data[at + 1];
                at += 2;
            }
            if (y >= m_height)
                break;
            line = reinterpret_cast<Pixel*>(image.scanLine(int(m_height - 1 - y)));
            continue;
        }
        qint64 bytes = escape;
        if (m_encoding == Encoding::Runs4)
            bytes = (escape + 1) / 2;
        else if (m_encoding == Encoding::Runs24)
            bytes = 3 * escape;
        const qint64 stored = std::min(bytes, end - at);
        for (int i = 0; i < escape; ++i) {
            if (m_encoding == Encoding::Runs8) {
                if (i >= stored)
                    break;
                put(colour(data[at + i]));
            } else if (m_encoding == Encoding::Runs4) {
                if (i / 2 >= stored)
                    break;
                put(nibble(data[at + i / 2], i));
            } else {
                if (3 * i + 2 >= stored)
                    break;
                if constexpr (std::is_same_v<Pixel, QRgb>)
                    put(qRgb(data[at + 3 * i + 2], data[at + 3 * i + 1], data[at + 3 * i]));
            }
        }
        at += bytes + bytes % 2;
    }
}
