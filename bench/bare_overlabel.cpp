// The overlabel window written straight against Qt Widgets: the same
// 800 x 600 picture, carried in the program (as a resource rather than in a
// form description), shown 1 : 1 from its top-left corner in a fixed
// 721 x 577 client area, with the same white caption over it on no
// background of its own, and the same window icon. It is the reference for
// the layer's start-up and memory figures.

#include "bare_icon.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleFactory>
#include <QWidget>

namespace {

class Picture : public QWidget {
public:
    explicit Picture(QWidget* parent)
        : QWidget(parent)
    {
        QFile resource(QStringLiteral(":/picture.bmp"));
        resource.open(QIODevice::ReadOnly);
        QBuffer buffer;
        buffer.setData(resource.readAll());
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "bmp");
        reader.read(&m_image);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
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
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));

    QWidget form(nullptr,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    form.setWindowTitle(QStringLiteral("Пример использования прозрачной метки"));
    form.move(0, 0);
    form.setFixedSize(721, 577);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    form.setFont(font);

    auto* picture = new Picture(&form);
    picture->setGeometry(0, 0, 721, 577);

    auto* caption = new QLabel(QStringLiteral("Это прозрачная метка, размещенная поверх битового изображения"), &form);
    QFont captionFont(QStringLiteral("Tahoma"));
    captionFont.setPixelSize(16);
    caption->setFont(captionFont);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    caption->setPalette(palette);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    caption->setWordWrap(true);
    caption->setGeometry(248, 432, 329, 49);

    form.show();
    return app.exec();
}
