// Times one scroll step of panview's real form: from a change of the
// vertical bar's position to the repainted frame, for whichever picture
// lies beside this program. With --stock the same step is timed in Qt's
// stock widget for it, a QScrollArea of the same outer size showing the
// same picture in a QLabel.
//
//   bench_scroll_panview [--stock] --iterations N
//
// Prints "figure panview_scroll_us_median <variant> <us>" and the 99th
// percentile, where the variant is the picture's size, after "stock_" for
// the stock widget.

#include "Unit1.h"
#include "stats.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// Steps between the first two positions `iterations` times after 100
// uncounted steps, each until `picture` has been repainted, and prints the
// figures. Returns the exit status.
int timeSteps(QWidget* window, QWidget* picture, const std::function<int()>& position,
    const std::function<void(int)>& setPosition, const QString& variant, int iterations)
{
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    PaintWatch watch;
    picture->installEventFilter(&watch);
    std::vector<double> samples;
    const int warmup = 100;
    for (int i = 0; i < warmup + iterations; ++i) {
        const int next = position() == 0 ? 1 : 0;
        watch.painted = false;
        QElapsedTimer timer;
        timer.start();
        setPosition(next);
        const QDeadlineTimer deadline(10000);
        while (!watch.painted && !deadline.hasExpired())
            QApplication::processEvents();
        if (!watch.painted) {
            std::printf("note panview a scroll step (%s) was not repainted within 10 s.\n", qPrintable(variant));
            return 1;
        }
        const double us = double(timer.nsecsElapsed()) / 1000.0;
        if (i >= warmup)
            samples.push_back(us);
    }
    std::printf("figure panview_scroll_us_median %s %.3f\n", qPrintable(variant), bench::median(samples));
    std::printf("figure panview_scroll_us_p99 %s %.3f\n", qPrintable(variant), bench::percentile(samples, 0.99));
    std::fflush(stdout);
    return 0;
}

int layerSteps(int iterations)
{
    Application->Initialize();
    Application->CreateForm<TForm1>(Form1);
    if (!Form1 || Form1->VertBar->Max() < 2) {
        std::printf("note panview the scroll benchmark found no picture large enough beside it.\n");
        return 1;
    }
    Form1->Show();
    const QString variant = QStringLiteral("%1x%2").arg(Form1->Image1->Width()).arg(Form1->Image1->Height());
    return timeSteps(
        Form1->widget(), Form1->Image1->widget(), [] { return Form1->VertBar->Position(); },
        [](int position) { Form1->VertBar->SetPosition(position); }, variant, iterations);
}

// The same window's outer size and its panel's place, from panview's form:
// the scroll area covers the panel and the two bars beside it.
int stockSteps(int argc, char** argv, int iterations)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QImageReader::setAllocationLimit(256);
    QImageReader reader(QCoreApplication::applicationDirPath() + QStringLiteral("/image.bmp"), "bmp");
    const QImage image = reader.read();
    if (image.height() < 300) {
        std::printf("note panview the stock scroll benchmark found no picture large enough beside it.\n");
        return 1;
    }
    QWidget window;
    window.setGeometry(0, 0, 338, 262);
    auto* area = new QScrollArea(&window);
    area->setGeometry(8, 8, 321, 241);
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(image));
    label->resize(image.size());
    area->setWidget(label);
    window.show();
    QScrollBar* bar = area->verticalScrollBar();
    const QString variant = QStringLiteral("stock_%1x%2").arg(image.width()).arg(image.height());
    return timeSteps(
        &window, label, [bar] { return bar->value(); }, [bar](int position) { bar->setValue(position); }, variant,
        iterations);
}

} // namespace

int main(int argc, char** argv)
{
    const int iterations = bench::intOption(argc, argv, "--iterations", 2000, 1);
    bool stock = false;
    for (int i = 1; i < argc; ++i)
        stock = stock || std::strcmp(argv[i], "--stock") == 0;
    const int status = stock ? stockSteps(argc, argv, iterations) : layerSteps(iterations);
    std::fflush(stdout);
    std::_Exit(status);
}
