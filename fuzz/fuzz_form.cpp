// Reads arbitrary bytes as the description of a program's own TForm1, on
// the offscreen platform, then frees the form whether or not it was built.

#include "Unit1.h"

#include "core/Exception.h"
#include "core/TEvent.h"
#include "forms/FormReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application->Initialize();
    // The error box would wait for a click that never comes; an error
    // reported while the form is built is a result like any other here.
    Platform::SetExceptionReporter([](const std::exception&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto* form = new TForm1(Application);
    try {
        ReadForm(form, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const EReadError&) {
        // The one kind of error a description may end in.
    }
    delete form;
    return 0;
}
