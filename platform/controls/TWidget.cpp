#include "controls/TWidget.h"

#include "controls/TControl.h"
#include "core/TEvent.h"

#include <QAccessible>
#include <QAccessibleWidget>

TWidgetBase::TWidgetBase()
{
    [[maybe_unused]] static const bool factoryInstalled = (QAccessible::installFactory(&accessibleFactory), true);
}

QAccessibleInterface* TWidgetBase::accessibleFactory(const QString& /*className*/, QObject* object)
{
    // Qt asks for the object's own class first, then for each class it
    // derives from; a widget's answer does not depend on which, and so it
    // is given, when it has one, for its own class, before any of Qt's.
    auto* base = dynamic_cast<TWidgetBase*>(object);
    return base && object->isWidgetType() ? base->accessibleInterface() : nullptr;
}

QAccessibleInterface* TWidgetBase::accessibleInterface()
{
    auto* widget = dynamic_cast<QWidget*>(this);
    if (!widget || !m_control || m_control->widget() != widget)
        return nullptr;
    const QAccessible::Role role = m_control->accessibleRole();
    return role == QAccessible::NoRole ? nullptr : new QAccessibleWidget(widget, role);
}

TControl* TWidgetBase::controlOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* base = dynamic_cast<const TWidgetBase*>(w); base && base->m_control)
            return base->m_control;
    }
    return nullptr;
}

bool TWidgetBase::routeEvent(QWidget* receiver, QEvent* event, const std::function<bool(QEvent*)>& handle)
{
    QPointer<TControl> control = m_control;
    if (!control)
        return handle(event);
    const QPointer<QWidget> alive = receiver;
    bool swallowed = false;
    // Handlers report their own failures; this keeps any other error of the
    // control's from unwinding into Qt's event loop.
    try {
        swallowed = control->beforeEvent(receiver, event);
    } catch (...) {
        Platform::ReportCurrentException();
    }
    // A handler may have destroyed the control, and with it this widget;
    // the event was the control's and goes with it.
    if (swallowed || !alive || !control)
        return true;
    const bool handled = handle(event);
    try {
        if (control)
            control->afterEvent(receiver, event);
    } catch (...) {
        Platform::ReportCurrentException();
    }
    return handled;
}
