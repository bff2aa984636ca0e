// Times one scroll step of panview's real form: from a change of the
// vertical bar's position to the repainted frame, for whichever picture
// lies beside this program.
//
//   bench_scroll_panview --iterations N
//
// Prints "figure panview_scroll_us_median <variant> <us>" and the 99th
// percentile, where the variant is the picture's size.

#include "Unit1.h"
#include "stats.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int iterations = bench::intOption(argc, argv, "--iterations", 2000, 1);
    Application->Initialize();
    Application->CreateForm<TForm1>(Form1);
    if (!Form1 || Form1->VertBar->Max() < 2) {
        std::printf("note panview the scroll benchmark found no picture large enough beside it.\n");
        return 1;
    }
    Form1->Show();
    if (!QTest::qWaitForWindowExposed(Form1->widget()))
        return 1;
    PaintWatch watch;
    Form1->Image1->widget()->installEventFilter(&watch);
    std::vector<double> samples;
    const int warmup = 100;
    for (int i = 0; i < warmup + iterations; ++i) {
        const int next = Form1->VertBar->Position() == 0 ? 1 : 0;
        watch.painted = false;
        QElapsedTimer timer;
        timer.start();
        Form1->VertBar->SetPosition(next);
        const QDeadlineTimer deadline(10000);
        while (!watch.painted && !deadline.hasExpired())
            QApplication::processEvents();
        if (!watch.painted) {
            std::printf("note panview a scroll step was not repainted within 10 s.\n");
            return 1;
        }
        const double us = double(timer.nsecsElapsed()) / 1000.0;
        if (i >= warmup)
            samples.push_back(us);
    }
    const QString variant = QStringLiteral("%1x%2").arg(Form1->Image1->Width()).arg(Form1->Image1->Height());
    std::printf("figure panview_scroll_us_median %s %.3f\n", qPrintable(variant), bench::median(samples));
    std::printf("figure panview_scroll_us_p99 %s %.3f\n", qPrintable(variant), bench::percentile(samples, 0.99));
    std::fflush(stdout);
    std::_Exit(0);
}
