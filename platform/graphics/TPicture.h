#pragma once

#include "core/TPersistent.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// A picture held as one decoded image. It is loaded from a file, whose
// extension says what kind of picture it holds, or from the bytes of a
// bitmap file, which is how a form description stores it:
//
//     "Picture": {"Data": ["Qk02...", "..."]}
//
// Bitmaps are read by the layer's own decoder (BitmapDecoder), which checks
// the headers against the data before it decodes anything and defines
// every pixel of what it decodes: a header that claims more pixels than the
// data can hold is refused as not valid, and a picture whose decoded image
// would exceed the allocation limit is refused as too large, so that
// neither ever allocates memory of the claimed size.
class TPicture : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)
public:
    // The most memory one decoded picture may take unless set otherwise; it
    // admits 8192 x 8192 pixels at the 4 bytes a pixel that every picture is
    // decoded to, an 8000 x 6000 photograph among them.
    static constexpr int DefaultAllocationLimitMiB = 256;
    // The limit in mebibytes, for every picture loaded after it is set.
    static int AllocationLimit();
    static void SetAllocationLimit(int mebibytes);

    explicit TPicture(QObject* parent = nullptr);

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool Empty() const { return m_image.isNull(); }

    // Raises EFOpenError when the file cannot be opened or is not a regular
    // file, and EInvalidGraphic when its extension is not a picture's or its
    // contents are not a valid picture; the picture is then unchanged. The
    // name may hold bytes that are not UTF-8 (core/FileName.h). Nothing
    // waits on a file that is not a regular one, such as a named pipe.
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
    void setImage(QImage image);

    QImage m_image;
};
