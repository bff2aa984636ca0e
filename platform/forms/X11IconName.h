#pragma once

#include <QObject>

// Gives every top-level window on X11 its icon name, the label task bars and
// panels show for it, both ways they read it. Qt writes only the newer
// _NET_WM_ICON_NAME; panels that follow the older convention read
// WM_ICON_NAME, which this writes from the same text whenever a window is
// about to be shown or its icon text changes. Elsewhere it does nothing.
class X11IconName : public QObject {
    Q_OBJECT
public:
    // Installs the writer on the running application, once.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
