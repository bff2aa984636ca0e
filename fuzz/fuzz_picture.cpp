// Feeds arbitrary bytes to a picture as the contents of a bitmap file, by
// both of the ways a program loads one: LoadFromFile, as panview loads
// image.bmp, and SetData, as a form description's picture is set. Both must
// give the same answer, and a picture that loads must hold the same pixels
// each time.
//
// A pixel the decoder never writes holds whatever its memory held before,
// and no sanitizer sees it (Qt's decoder is not instrumented). So every
// block allocated during the first load is filled with one byte and during
// the second with its complement: a pixel left unwritten then differs
// between the two pictures.

#include "core/Exception.h"
#include "graphics/TPicture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <sanitizer/allocator_interface.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The byte new blocks are filled with, or -1 while they are left alone.
std::atomic<int> fillByte{-1};

// Called by the sanitizer's allocator for every block it hands out. calloc()
// clears a block after this has run, except a large one that comes straight
// from mmap() and so is taken to be zero already, which a fill here would
// spoil. Only blocks allocated while a picture loads are filled, and
// loading one asks calloc() for no such block.
void fillNewBlock(const volatile void* block, std::size_t size)
{
    const int byte = fillByte.load(std::memory_order_relaxed);
    if (byte >= 0 && block)
        std::memset(const_cast<void*>(block), byte, size);
}

// The allocator takes its hooks in pairs.
void freeBlock(const volatile void* /*block*/)
{
}

// The file LoadFromFile reads: a link named like a bitmap, in the temporary
// folder, to a file that lives in memory and is rewritten for each input.
// The link is named after the process, and removed at exit.
int fileDescriptor = -1;
QString fileName;
const QString linkPrefix = u"fuzz_picture-"_s;

// Removes the links of runs that ended in a crash, whose processes are gone.
void removeStaleLinks()
{
    QDir temp = QDir::temp();
    const QStringList links = temp.entryList({linkPrefix + u"*.bmp"_s}, QDir::Files | QDir::System);
    for (const QString& link : links) {
        bool isNumber = false;
        const int pid = link.mid(linkPrefix.size()).chopped(4).toInt(&isNumber);
        if (isNumber && ::kill(pid, 0) != 0 && errno == ESRCH)
            temp.remove(link);
    }
}

// A picture as it loaded, or the error it was refused with.
struct Loaded {
    std::unique_ptr<TPicture> picture;
    QString error;
};

Loaded load(unsigned char fill, const std::function<void(TPicture&)>& how)
{
    Loaded loaded{std::make_unique<TPicture>(), {}};
    fillByte.store(fill, std::memory_order_relaxed);
    try {
        how(*loaded.picture);
    } catch (const EInvalidGraphic& error) {
        loaded.picture.reset();
        loaded.error = error.Message();
    }
    fillByte.store(-1, std::memory_order_relaxed);
    return loaded;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_picture: %s\n", what);
    std::abort();
}

// The row of the first pixel that differs between two pictures of the same
// size and format, or -1. Only the bits of the pixels count, not a row's
// padding.
int firstDifferentRow(const QImage& a, const QImage& b)
{
    const qsizetype bits = qsizetype(a.width()) * a.depth();
    const qsizetype wholeBytes = bits / 8;
    const int restBits = int(bits % 8);
    const uchar restMask
        = a.format() == QImage::Format_MonoLSB ? uchar((1 << restBits) - 1) : uchar(0xFF << (8 - restBits));
    for (int y = 0; y < a.height(); ++y) {
        const uchar* rowA = a.constScanLine(y);
        const uchar* rowB = b.constScanLine(y);
        if (std::memcmp(rowA, rowB, size_t(wholeBytes)) != 0)
            return y;
        if (restBits && ((rowA[wholeBytes] ^ rowB[wholeBytes]) & restMask))
            return y;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    if (!__sanitizer_install_malloc_and_free_hooks(fillNewBlock, freeBlock))
        fail("cannot install the allocator hook that fills new blocks");
    fileDescriptor = memfd_create("fuzz_picture", MFD_CLOEXEC);
    if (fileDescriptor < 0)
        fail("cannot make the file in memory");
    removeStaleLinks();
    fileName = QDir::temp().filePath(linkPrefix + QString::number(getpid()) + u".bmp"_s);
    const QByteArray target = QByteArray("/proc/self/fd/") + QByteArray::number(fileDescriptor);
    ::unlink(QFile::encodeName(fileName).constData());
    if (::symlink(target.constData(), QFile::encodeName(fileName).constData()) != 0)
        fail("cannot make the link to the file in memory");
    std::atexit([] { ::unlink(QFile::encodeName(fileName).constData()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (::ftruncate(fileDescriptor, 0) != 0 || ::pwrite(fileDescriptor, data, size, 0) != ssize_t(size))
        fail("cannot write the file in memory");

    const Loaded fromFile = load(0x5A, [](TPicture& picture) { picture.LoadFromFile(fileName); });
    // Empty data clears a picture, where an empty file is not a bitmap.
    if (size == 0)
        return 0;
    const Loaded fromData = load(0xA5, [&](TPicture& picture) { picture.SetData(bytes); });

    if (bool(fromFile.picture) != bool(fromData.picture) || fromFile.error != fromData.error) {
        std::fprintf(stderr, "from the file: %s\nfrom the data: %s\n",
            fromFile.picture ? "loaded" : qPrintable(fromFile.error),
            fromData.picture ? "loaded" : qPrintable(fromData.error));
        fail("the same bytes load one way from a file and another as data");
    }
    if (!fromFile.picture)
        return 0;
    const QImage& a = fromFile.picture->image();
    const QImage& b = fromData.picture->image();
    // A picture that loads is one panview can show.
    if (a.isNull())
        fail("a picture loaded and is empty");
    if (a.size() != b.size() || a.format() != b.format() || a.colorTable() != b.colorTable())
        fail("the same bytes decode to pictures of different sizes, formats or colours");
    if (const int row = firstDifferentRow(a, b); row >= 0) {
        std::fprintf(
            stderr, "%d x %d pixels, format %d: row %d differs\n", a.width(), a.height(), int(a.format()), row);
        fail("the same bytes decode to different pixels: some were never written");
    }
    // And one a description can store again.
    (void)fromData.picture->Data();
    return 0;
}
