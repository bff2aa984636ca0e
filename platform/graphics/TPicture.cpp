#include "graphics/TPicture.h"

#include "core/Exception.h"
#include "core/FileName.h"
#include "graphics/BitmapDecoder.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int allocationLimitMiB = TPicture::DefaultAllocationLimitMiB;

// A file descriptor that closes itself.
class OpenFile {
public:
    explicit OpenFile(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~OpenFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor;
};

// Appends up to `count` bytes of `file` to `bytes`, fewer when the file ends
// first; returns the system's error number, or 0.
int readInto(const OpenFile& file, QByteArray& bytes, qint64 count)
{
    if (count <= 0)
        return 0;
    qsizetype filled = bytes.size();
    bytes.resize(filled + qsizetype(count));
    int error = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.descriptor(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
    return error;
}

// `fileName` made absolute and clean without Qt's own conversion of the
// current folder's name, which would lose bytes that are not UTF-8.
QString absolutePath(const QString& fileName)
{
    if (QDir::isAbsolutePath(fileName))
        return QDir::cleanPath(fileName);
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return QDir::cleanPath(decodeFileName(QByteArrayView(folder.native())) + u'/' + fileName);
}

} // namespace

TPicture::TPicture(QObject* parent)
    : TPersistent(parent)
{
}

int TPicture::AllocationLimit()
{
    return allocationLimitMiB;
}

void TPicture::SetAllocationLimit(int mebibytes)
{
    allocationLimitMiB = std::max(mebibytes, 0);
}

void TPicture::LoadFromFile(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(u"bmp"_s, Qt::CaseInsensitive) != 0)
        throw EInvalidGraphic(u"Unknown picture file extension (.%1)"_s.arg(suffix));
    const QByteArray path = encodeFileName(absolutePath(fileName));
    const auto cannotOpen = [&](const QString& reason) {
        return EFOpenError(u"Cannot open file \"%1\". %2"_s.arg(QString::fromUtf8(path), reason));
    };
    // Opened without waiting, a named pipe that nobody writes to cannot hold
    // the program up, and only a regular file is read: a pipe or a device
    // could make reading wait, or never end.
    const OpenFile file(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status = {};
    if (file.descriptor() < 0 || ::fstat(file.descriptor(), &status) != 0)
        throw cannotOpen(qt_error_string(errno));
    if (S_ISDIR(status.st_mode))
        throw cannotOpen(qt_error_string(EISDIR));
    if (!S_ISREG(status.st_mode))
        throw cannotOpen(u"Not a regular file"_s);

    // The headers say how much of the file the picture can use; a larger
    // file is read no further.
    QByteArray bytes;
    if (const int error = readInto(file, bytes, std::min<qint64>(status.st_size, BitmapDecoder::HeadBytes)))
        throw cannotOpen(qt_error_string(error));
    const BitmapDecoder decoder(bytes, status.st_size, qint64(allocationLimitMiB) * 1024 * 1024);
    // Read as the decoder needs it, the file is not held whole beside the
    // picture it becomes.
    setImage(decoder.decode([&](qint64 offset, char* into, qint64 size) {
        qint64 filled = 0;
        while (filled < size) {
            const ssize_t got
                = ::pread(file.descriptor(), into + filled, size_t(size - filled), off_t(offset + filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw cannotOpen(qt_error_string(errno));
            if (got == 0)
                break;
            filled += got;
        }
        return filled;
    }));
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
    const BitmapDecoder decoder(value, value.size(), qint64(allocationLimitMiB) * 1024 * 1024);
    setImage(decoder.decode(value));
}

void TPicture::Clear()
{
    if (m_image.isNull())
        return;
    m_image = QImage();
    emit changed();
}

void TPicture::setImage(QImage image)
{
    m_image = std::move(image);
    emit changed();
}
