#include "controls/TPanel.h"

#include "controls/TWidget.h"

#include <QFrame>

using namespace Qt::StringLiterals;

TPanel::TPanel(TComponent* AOwner)
    : TWinControl(AOwner, new TWidget<QFrame>)
{
    setAccessibleDescription(u"Панель"_s);
    auto* frame = static_cast<QFrame*>(widget());
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(1);
    // The panel paints its face in its own colour, which it takes from its
    // parent unless it is given one.
    frame->setAutoFillBackground(true);
    initColor(clBtnFace, true);
    SetBounds(0, 0, 185, 41);
}
