#pragma once

#include <QByteArrayView>
#include <QImage>

#include <array>
#include <functional>
#include <vector>

// Reads a bitmap file: the headers of OS/2 1.x and 2.x and of Windows 3 to
// 5; 1, 2, 4 and 8 bits a pixel through a palette; 16 and 32 bits through
// channel masks; 24 bits; 64 bits of linear light; run-length data of 4, 8
// and 24 bits a pixel. Data compressed for printers (JPEG, PNG) or for fax
// (Huffman 1D) is refused.
//
// A picture of 8 bits a pixel or fewer is decoded to 8-bit indices into
// its palette of 256 colours, a byte a pixel where 32 bits would take
// four; every other to 32 bits a pixel, with an alpha channel when
// the file has one. Every pixel is written: a pixel that
// run-length data skips takes the palette's first colour (black without a
// palette), and an index past the palette's end is black. Every channel is
// scaled to 8 bits so that its highest value becomes 255, whatever its
// width in the file.
//
// The headers are checked against the file's size before anything is
// decoded, so that a file never makes the decoder allocate more than what
// its data can fill or the limit allows, and the decoder never reads past
// the data it is given.
class BitmapDecoder {
public:
    // The most bytes that the headers, the channel masks and the palette
    // take at the start of a file.
    static constexpr qsizetype HeadBytes = 14 + 124 + 16 + 256 * 4;

    // Reads and checks the headers of a file of `fileSize` bytes, given its
    // first HeadBytes bytes (all of a shorter file) in `head`. Raises
    // EInvalidGraphic, with "Bitmap image is not valid" when the headers are
    // not a bitmap's or claim more pixels than the file can hold, and with
    // "Bitmap image is too large" when the decoded picture would take more
    // than `limitBytes`.
    BitmapDecoder(QByteArrayView head, qint64 fileSize, qint64 limitBytes);

    // How many bytes from the start of the file decoding can use; the rest
    // of a longer file is never needed.
    qint64 usefulBytes() const { return m_end; }

    // Decodes the pixels from the start of the file; raises EInvalidGraphic
    // when uncompressed pixels are cut short, as they are when the file has
    // shrunk since its size was taken.
    QImage decode(QByteArrayView file) const;

    // Reads into `into` up to `size` bytes of the file from `offset` on and
    // returns how many it read, fewer only where the file ends.
    using ReadAt = std::function<qint64(qint64 offset, char* into, qint64 size)>;

    // The same, reading the file through `read`: uncompressed pixels a
    // few rows at a time, so that no more of the file than those is held at
    // once, run-length data all of what it can use.
    QImage decode(const ReadAt& read) const;

    // How one colour or alpha is stored in a pixel of 16 or 32 bits.
    struct Channel {
        quint32 mask = 0;
        int shift = 0;
        // The highest value the mask holds; 0 when the pixel lacks the
        // channel.
        quint32 top = 0;
        // Each value as 8 bits, when the channel is no wider than 8 bits.
        std::array<uchar, 256> scaled{};
    };

private:
    enum class Encoding { Pixels, Runs4, Runs8, Runs24 };

    QImage blankImage() const;
    std::vector<QRgb> colours16() const;
    void decodeRows(
        const uchar* data, qint64 firstRow, qint64 count, QImage& image, const std::vector<QRgb>& colours16) const;
    template <typename Pixel>
    void decodeRuns(QByteArrayView file, QImage& image) const;
    QRgb colourOf(quint32 pixel) const;

    qint64 m_width = 0;
    qint64 m_height = 0;
    bool m_topDown = false;
    int m_bitCount = 0;
    Encoding m_encoding = Encoding::Pixels;
    qint64 m_offset = 0;
    qint64 m_rowBytes = 0;
    qint64 m_end = 0;
    bool m_alpha = false;
    bool m_plainMasks = false;
    std::array<Channel, 4> m_channels;
    std::array<QRgb, 256> m_palette{};
};
