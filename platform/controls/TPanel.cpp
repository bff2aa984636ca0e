#include "controls/TPanel.h"

#include "controls/TWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>

using namespace Qt::StringLiterals;

namespace {

// Qt announces a plain frame as a border, which screen readers on Linux
// take for a window's frame; a panel is a pane that holds controls.
QAccessibleInterface* panelInterface(const QString& className, QObject* object)
{
    if (className != u"QFrame"_s || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    auto* panel = qobject_cast<TPanel*>(TWidgetBase::controlOf(widget));
    if (!panel || panel->widget() != widget)
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Pane);
}

} // namespace

TPanel::TPanel(TComponent* AOwner)
    : TWinControl(AOwner, new TWidget<QFrame>)
{
    [[maybe_unused]] static const bool factoryInstalled = (QAccessible::installFactory(&panelInterface), true);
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
