#pragma once

#include "core/TPersistent.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

// A picture held as one decoded image. It is loaded from a file, whose
// extension says what kind of picture it holds, or from the bytes of a
// bitmap file, which is how a form description stores it:
//
//     "Picture": {"Data": ["Qk02...", "..."]}
//
// Bitmaps are decoded by Qt's BMP reader. Before anything is decoded the
// header is checked against the data: a header that claims more pixels than
// the data can hold is refused as not valid, and a picture whose decoded
// image would exceed the allocation limit is refused as too large, so that
// neither ever allocates memory of the claimed size.
class TPicture : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)
public:
    // The most memory one decoded picture may take; it admits an 8000 x
    // 6000 picture in 32-bit colour.
    static constexpr int AllocationLimitMiB = 256;

    explicit TPicture(QObject* parent = nullptr);

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool Empty() const { return m_image.isNull(); }

    // Raises EFOpenError when the file cannot be opened or is not a regular
    // file, and EInvalidGraphic when its extension is not a picture's or its
    // contents are not a valid picture; the picture is then unchanged.
    // Nothing waits on a file that is not a regular one, such as a named
    // pipe.
    void LoadFromFile(const QString& fileName);

    // The picture as the bytes of a bitmap file, encoded when asked for;
    // empty when there is no picture. Setting empty bytes clears it.
    QByteArray Data() const;
    void SetData(const QByteArray& value);

    void Clear();

    const QImage& image() const { return m_image; }

signals:
    void changed();

private:
    void loadBitmap(QIODevice& device, qint64 size);

    QImage m_image;
};
