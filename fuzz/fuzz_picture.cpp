// Feeds arbitrary bytes to a picture as the contents of a bitmap file: the
// path LoadFromFile and a form description's picture both take.

#include "core/Exception.h"
#include "graphics/TPicture.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TPicture picture;
    try {
        picture.SetData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    // A picture that loads is one panview can show and a description can
    // store again.
    if (picture.Empty() && size > 0)
        std::abort();
    (void)picture.Data();
    return 0;
}
