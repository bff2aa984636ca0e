#include "controls/TWidget.h"

#include "controls/TControl.h"
#include "core/TEvent.h"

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
