// Reading overlabel's form description, with the 800 x 600 picture it
// carries, into a new form, as the program does at start, without showing
// it. The parse of the compiled description (CBOR) alone and the decoding
// of the picture alone are timed as well, so that the whole can be told
// apart.
//
// Output: "figure overlabel_formread_us <read|parse|decode|read_p99> <value>"
// and "note overlabel ..." lines.

#include "Unit1.h"

#include "forms/FormReader.h"
#include "stats.h"

#include <QApplication>
#include <QCborValue>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    const int iterations = bench::intOption(argc, argv, "--iterations", 300, 1);
    Application->Initialize();
    QFile resource(QStringLiteral(":/TFORM1"));
    if (!resource.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray description = resource.readAll();
    TForm1 reference(nullptr);
    ReadCompiledForm(&reference, description);
    const QByteArray bitmap = reference.Image1->Picture()->Data();

    std::vector<double> read;
    std::vector<double> parse;
    std::vector<double> decode;
    QElapsedTimer timer;
    const int warmup = 20;
    for (int i = 0; i < warmup + iterations; ++i) {
        timer.start();
        auto* form = new TForm1(nullptr);
        ReadFormResource(form);
        const double readUs = double(timer.nsecsElapsed()) / 1000.0;
        delete form;

        timer.start();
        const QCborValue document = QCborValue::fromCbor(description);
        const double parseUs = double(timer.nsecsElapsed()) / 1000.0;
        if (!document.isMap())
            return 1;

        TPicture picture;
        timer.start();
        picture.SetData(bitmap);
        const double decodeUs = double(timer.nsecsElapsed()) / 1000.0;
        if (i >= warmup) {
            read.push_back(readUs);
            parse.push_back(parseUs);
            decode.push_back(decodeUs);
        }
    }
    std::printf("figure overlabel_formread_us read %.3f\n", bench::median(read));
    std::printf("figure overlabel_formread_us read_p99 %.3f\n", bench::percentile(read, 0.99));
    std::printf("figure overlabel_formread_us parse %.3f\n", bench::median(parse));
    std::printf("figure overlabel_formread_us decode %.3f\n", bench::median(decode));
    std::printf("note overlabel form reading: %d reads after %d warm-up, description of %lld bytes.\n", iterations,
        warmup, static_cast<long long>(description.size()));
    std::fflush(stdout);
    // Tearing the application down is not what is measured.
    std::_Exit(0);
}
