#include "graphics/TPicture.h"

#include "core/Exception.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 FileHeaderSize = 14;

[[noreturn]] void notValid()
{
    throw EInvalidGraphic(u"Bitmap image is not valid"_s);
}

template <typename T>
T field(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

// Where a bitmap of 16 or 32 bits per pixel keeps each colour in a pixel.
struct ChannelMasks {
    quint32 red = 0;
    quint32 green = 0;
    quint32 blue = 0;
};

// Checks what a bitmap's header claims against `size`, the bytes the file
// holds, without decoding anything, and returns its channel masks. The
// decoder itself stays Qt's; this only keeps it from allocating what the
// data cannot fill or the limit forbids.
ChannelMasks checkBitmapHeader(const QByteArray& header, qint64 size)
{
    if (header.size() < FileHeaderSize + 4 || !header.startsWith("BM"))
        notValid();
    const quint32 infoSize = field<quint32>(header, FileHeaderSize);
    qint64 width = 0;
    qint64 height = 0;
    int bitCount = 0;
    quint32 compression = 0;
    if (infoSize == 12) {
        // The oldest header stores its sizes in 16 bits.
        if (header.size() < FileHeaderSize + 12)
            notValid();
        width = field<quint16>(header, 18);
        height = field<quint16>(header, 20);
        bitCount = field<quint16>(header, 24);
    } else if (infoSize >= 16) {
        if (header.size() < FileHeaderSize + 16)
            notValid();
        width = field<qint32>(header, 18);
        height = field<qint32>(header, 22);
        bitCount = field<quint16>(header, 28);
        if (infoSize >= 20 && header.size() >= FileHeaderSize + 20)
            compression = field<quint32>(header, 30);
    } else {
        notValid();
    }
    // A negative height stores the rows from the top down.
    height = qAbs(height);
    const qint64 dataSize = size - FileHeaderSize - infoSize;
    if (width <= 0 || height <= 0 || bitCount <= 0 || bitCount > 64 || dataSize <= 0)
        notValid();

    enum : quint32 { Rgb = 0, BitFields = 3, AlphaBitFields = 6 };
    if (compression == Rgb || compression == BitFields || compression == AlphaBitFields) {
        // Uncompressed rows are padded to whole 32-bit words.
        const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
        if (rowBytes > dataSize / height)
            notValid();
    } else {
        // A run of encoded data takes two bytes for at most 255 pixels.
        const qint64 mostPixels = dataSize / 2 * 255;
        if (width > mostPixels / height)
            notValid();
    }

    // Qt decodes palette bitmaps to 1 or 8 bits per pixel and all others to
    // 32.
    const int depth = bitCount == 1 ? 1 : bitCount <= 8 ? 8 : 32;
    const qint64 lineBytes = (width * depth + 31) / 32 * 4;
    const qint64 limit = qint64(TPicture::AllocationLimitMiB) * 1024 * 1024;
    if (lineBytes > limit / height)
        throw EInvalidGraphic(u"Bitmap image is too large (%1 x %2 pixels)"_s.arg(width).arg(height));

    ChannelMasks masks;
    if ((compression == BitFields || compression == AlphaBitFields) && infoSize >= 40
        && header.size() >= FileHeaderSize + 52) {
        masks = {field<quint32>(header, 54), field<quint32>(header, 58), field<quint32>(header, 62)};
    } else if (compression == Rgb && bitCount == 16) {
        masks = {0x7C00, 0x03E0, 0x001F};
    }
    return masks;
}

// Qt's reader widens a colour channel of n < 8 bits by shifting it left,
// so that the brightest value of 5 bits becomes 248 instead of 255. Each
// such channel is stretched to the full range in place.
void widenChannels(QImage& image, const ChannelMasks& masks)
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        return;
    const auto bits = [](quint32 mask) { return std::popcount(mask); };
    const int widths[3] = {bits(masks.red), bits(masks.green), bits(masks.blue)};
    if (std::none_of(std::begin(widths), std::end(widths), [](int n) { return n > 0 && n < 8; }))
        return;
    std::array<std::array<uchar, 256>, 3> tables;
    for (int channel = 0; channel < 3; ++channel) {
        const int n = widths[channel];
        for (int c = 0; c < 256; ++c) {
            if (n <= 0 || n >= 8) {
                tables[channel][c] = uchar(c);
                continue;
            }
            const int top = (1 << n) - 1;
            const int value = c >> (8 - n);
            tables[channel][c] = uchar((value * 255 + top / 2) / top);
        }
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(tables[0][qRed(p)], tables[1][qGreen(p)], tables[2][qBlue(p)], qAlpha(p));
        }
    }
}

} // namespace

TPicture::TPicture(QObject* parent)
    : TPersistent(parent)
{
}

void TPicture::LoadFromFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString path = info.absoluteFilePath();
    if (info.suffix().compare(u"bmp"_s, Qt::CaseInsensitive) != 0)
        throw EInvalidGraphic(u"Unknown picture file extension (.%1)"_s.arg(info.suffix()));
    const auto cannotOpen
        = [&](const QString& reason) { return EFOpenError(u"Cannot open file \"%1\". %2"_s.arg(path, reason)); };
    // Opened without waiting, a named pipe that nobody writes to cannot hold
    // the program up, and only a regular file is read: a pipe or a device
    // could make reading wait, or never end.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status = {};
    if (descriptor < 0)
        throw cannotOpen(qt_error_string(errno));
    QFile file;
    if (::fstat(descriptor, &status) != 0
        || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const int error = errno;
        ::close(descriptor);
        throw cannotOpen(qt_error_string(error));
    }
    if (S_ISDIR(status.st_mode))
        throw cannotOpen(qt_error_string(EISDIR));
    if (!S_ISREG(status.st_mode))
        throw cannotOpen(u"Not a regular file"_s);
    loadBitmap(file, status.st_size);
}

void TPicture::loadBitmap(QIODevice& device, qint64 size)
{
    const ChannelMasks masks = checkBitmapHeader(device.peek(FileHeaderSize + 52), size);
    QImageReader::setAllocationLimit(AllocationLimitMiB);
    QImageReader reader(&device, "bmp");
    // The extension has chosen the kind of picture; contents of any other
    // kind are not a valid bitmap.
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        notValid();
    widenChannels(image, masks);
    m_image = std::move(image);
    emit changed();
}

QByteArray TPicture::Data() const
{
    QByteArray bytes;
    if (m_image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "bmp").write(m_image);
    return bytes;
}

void TPicture::SetData(const QByteArray& value)
{
    if (value.isEmpty()) {
        Clear();
        return;
    }
    QBuffer buffer;
    buffer.setData(value);
    buffer.open(QIODevice::ReadOnly);
    loadBitmap(buffer, value.size());
}

void TPicture::Clear()
{
    if (m_image.isNull())
        return;
    m_image = QImage();
    emit changed();
}
