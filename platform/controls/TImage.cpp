#include "controls/TImage.h"

#include <QPainter>

using namespace Qt::StringLiterals;

TImage::TImage(TComponent* AOwner)
    : TGraphicControl(AOwner)
    , m_picture(new TPicture(this))
{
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
