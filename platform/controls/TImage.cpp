#include "controls/TImage.h"

#include "controls/TWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// An image's widget is a plain QWidget, which assistive technology would
// announce as an empty client area; it is announced as a picture instead.
QAccessibleInterface* imageAccessible(const QString& /*className*/, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    auto* base = dynamic_cast<TWidgetBase*>(widget);
    if (!base || !qobject_cast<TImage*>(base->control()))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Graphic);
}

} // namespace

TImage::TImage(TComponent* AOwner)
    : TGraphicControl(AOwner)
    , m_picture(new TPicture(this))
{
    static const bool factoryInstalled = (QAccessible::installFactory(imageAccessible), true);
    Q_UNUSED(factoryInstalled);
    setAccessibleDescription(u"Рисунок"_s);
    SetBounds(0, 0, 105, 105);
    connect(m_picture, &TPicture::changed, this, &TImage::pictureChanged);
}

void TImage::SetAutoSize(bool value)
{
    m_autoSize = value;
    if (value && !m_picture->Empty())
        SetBounds(Left(), Top(), m_picture->Width(), m_picture->Height());
}

void TImage::pictureChanged()
{
    if (m_autoSize && !m_picture->Empty())
        SetBounds(Left(), Top(), m_picture->Width(), m_picture->Height());
    Invalidate();
}

void TImage::Paint(QPainter& painter)
{
    const QImage& image = m_picture->image();
    // Only the exposed part is drawn, so that the cost of a paint follows
    // what shows, not the size of the picture.
    const QRect exposed = painter.clipBoundingRect().toAlignedRect() & image.rect();
    if (!exposed.isEmpty())
        painter.drawImage(exposed, image, exposed);
}
