/*
 * Finds the control behind a widget and wraps event handling in the control's hooks before and
 * after.
 */
#include "TWidget.h"

#include "TControl.h"

// The nearest widget with a control answers, starting with the widget itself.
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
    if (control->beforeEvent(receiver, event))
        return true;
    // A handler may have destroyed the control, and with it this widget.
    if (!alive)
        return true;
    const bool handled = handle(event);
    // The handler may have deleted the control, so its guarded pointer is tested again.
    if (control)
        control->afterEvent(receiver, event);
    return handled;
}
