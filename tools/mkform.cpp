// mkform compiles a form description at build time:
//
//   mkform [--unchecked] <Unit1.json> <TFORM1.cbor> [<classes.cpp>]
//
// It compiles the JSON into the CBOR that the program carries and reads at
// run time, and reads that into the program's own form, offscreen, as the
// program will: a mistake in the description is reported as a compiler
// reports one, "dotpick/Unit1.json:12:7: error: ...", and the build
// stops. --unchecked leaves out the reading, for a fixture whose fault only
// the program may meet. <classes.cpp> gets the registration of just the
// component classes the description names, which the program links in
// place of the whole class library.
//
// Each program's compiler links its Unit1 (shell/FormCheck.cpp names its
// form); the one built alone, for the tests' own descriptions, has none
// and only compiles.

#include "core/TEvent.h"
#include "forms/ComponentClasses.h"
#include "forms/FormCompiler.h"
#include "forms/FormReader.h"
#include "forms/TForm.h"

#include <QApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

// The program's form, or null.
TForm* NewFormToCheck();

namespace {

bool writeFile(const QString& name, const QByteArray& bytes)
{
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "mkform: cannot write %s\n", qPrintable(name));
        return false;
    }
    return true;
}

QByteArray registration(const QString& source, const QStringList& classes)
{
    QByteArray includes;
    QByteArray calls;
    for (const QString& name : classes) {
        // A class of the layer's own; one the program registers itself, or
        // none at all, the reader finds or refuses as it runs.
        const char* header = ComponentClassHeader(name);
        if (!header)
            continue;
        includes += "#include \"" + QByteArray(header) + "\"\n";
        calls += "    RegisterComponentClass(&" + name.toLatin1() + "::staticMetaObject);\n";
    }
    return "// Written by mkform from " + source.toUtf8()
        + ": the component classes its description names, which\n"
          "// are all of the class library the program links.\n\n"
          "#include \"forms/FormReader.h\"\n\n"
        + includes + "\nnamespace {\n\nconst bool registered = [] {\n" + calls
        + "    return true;\n}();\n\n} // namespace\n";
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // What the form itself reports as it is made, such as pwdform's missing
    // configuration, is the program's to report when it runs; here it would
    // wait for a click on its error box.
    Platform::SetExceptionReporter([](const std::exception&) {});
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool checked = !arguments.removeOne(u"--unchecked"_s);
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::fprintf(stderr, "usage: mkform [--unchecked] <description.json> <compiled.cbor> [<classes.cpp>]\n");
        return 2;
    }
    const QString source = arguments.at(0);
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mkform: cannot read %s\n", qPrintable(source));
        return 1;
    }
    const QByteArray json = file.readAll();
    const std::unique_ptr<TForm> form(NewFormToCheck());
    QByteArray compiled;
    try {
        compiled = CompileForm(json, form ? form->metaObject() : &TForm::staticMetaObject);
        if (checked && form)
            ReadCompiledForm(form.get(), compiled);
    } catch (const EDescriptionError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(CompilerMessage(source, json, error)));
        return 1;
    }
    if (!writeFile(arguments.at(1), compiled))
        return 1;
    if (arguments.size() == 3 && !writeFile(arguments.at(2), registration(source, NamedComponentClasses(compiled))))
        return 1;
    return 0;
}
