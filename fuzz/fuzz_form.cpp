// Reads arbitrary bytes as the compiled description of a program's own
// TForm1, as the program reads its resource (with FUZZ_FORM_JSON, as the
// JSON text of a description, compiled and then read), on
// the offscreen platform, and takes a form that is built the rest of the way
// a program takes it: its creation handler runs as Application.CreateForm
// runs it, then the form is shown and painted once. The form is freed
// whether or not it was built.

#include "Unit1.h"

#include "core/Exception.h"
#include "core/TEvent.h"
#include "forms/FormReader.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application->Initialize();
    // The error box would wait for a click that never comes; an error
    // reported while the form is built, or by its creation handler, is a
    // result like any other here.
    Platform::SetExceptionReporter([](const std::exception&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // As in CreateForm, the program's reference to its form is set before
    // the form is read and its creation handler runs.
    auto* form = new TForm1(Application);
    Form1 = form;
    bool built = true;
    try {
        const QByteArray description(reinterpret_cast<const char*>(data), qsizetype(size));
#ifdef FUZZ_FORM_JSON
        ReadForm(form, description);
#else
        ReadCompiledForm(form, description);
#endif
    } catch (const EReadError&) {
        // The one kind of error a description may end in.
        built = false;
    }
    if (built) {
        form->DoCreate();
        // What Application.Run does with the main form, and the one frame
        // the window system would have it paint, here into a pixmap.
        form->Show();
        (void)form->widget()->grab();
    }
    Form1 = nullptr;
    delete form;
    // The window system's events of the window just shown and freed, which
    // would otherwise pile up without an event loop to take them.
    QCoreApplication::processEvents();
    return 0;
}
