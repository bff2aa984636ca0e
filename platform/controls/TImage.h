#pragma once

#include "controls/TGraphicControl.h"
#include "graphics/TPicture.h"

// Shows a picture at its own size from the control's top-left corner, with
// no stretching or centring, painting only the part that is exposed. With
// AutoSize on, the control takes the size of every picture it is given.
class TImage : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(TPicture* Picture READ Picture)
public:
    Q_INVOKABLE explicit TImage(TComponent* AOwner);

    TPicture* Picture() const { return m_picture; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);

protected:
    void Paint(QPainter& painter) override;
    bool drawsText() const override { return false; }
    // Assistive technology would announce the plain widget as an empty
    // client area; it is a picture.
    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }

private:
    void pictureChanged();

    TPicture* m_picture;
    bool m_autoSize = false;
};
