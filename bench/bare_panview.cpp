// The panview window written straight against Qt Widgets: the same two
// scroll bars, the same framed picture from image.bmp beside the program,
// as the reference for the layer's start-up and memory figures.

#include "bare_icon.h"

#include <QApplication>
#include <QFrame>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

namespace {

class Picture : public QWidget {
public:
    Picture(QWidget* parent, const QString& path)
        : QWidget(parent)
    {
        // The limit is in megabytes and holds for the whole process. It has to be set before the
        // read, which fails for a picture that needs more.
        QImageReader::setAllocationLimit(256);
        QImageReader reader(path, "bmp");
        reader.read(&m_image);
        // The widget is as large as the whole picture and its parent clips it, so scrolling only
        // has to move it. If the read fails, the image stays null and the size is empty.
        resize(m_image.size());
    }

    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // Widget and image coordinates coincide, so one rectangle serves as source and target, and
        // only the uncovered part is drawn again.
        const QRect exposed = event->rect() & m_image.rect();
        painter.drawImage(exposed, m_image, exposed);
    }

private:
    QImage m_image;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bareSetWindowIcon();
    QApplication::setStyle(QStringLiteral("Fusion"));
    QWidget form;
    form.setWindowTitle(QStringLiteral("Компонент TScrollBar"));
    form.setGeometry(0, 0, 338, 262);
    auto* panel = new QFrame(&form);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(8, 8, 297, 217);
    auto* picture = new Picture(panel, QCoreApplication::applicationDirPath() + QStringLiteral("/image.bmp"));
    auto* vert = new QScrollBar(Qt::Vertical, &form);
    vert->setGeometry(312, 8, 17, 217);
    vert->setPageStep(0);
    // The range is the part of the picture that does not fit: 600 pixels in a panel of 217 give 0
    // to 383. A smaller picture gives 0 to 0, not a negative end.
    vert->setRange(0, std::max(0, picture->height() - panel->height()));
    auto* horz = new QScrollBar(Qt::Horizontal, &form);
    horz->setGeometry(8, 232, 297, 17);
    horz->setPageStep(0);
    horz->setRange(0, std::max(0, picture->width() - panel->width()));
    // Each bar changes its own coordinate and keeps the other, so the two can be used in any
    // order.
    QObject::connect(vert, &QScrollBar::valueChanged, picture, [picture](int p) { picture->move(picture->x(), -p); });
    QObject::connect(horz, &QScrollBar::valueChanged, picture, [picture](int p) { picture->move(-p, picture->y()); });
    form.show();
    return app.exec();
}
