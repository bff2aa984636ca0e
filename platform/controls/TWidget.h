#pragma once

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <type_traits>

class QAccessibleInterface;
class TControl;

// The side of a control's Qt widget that knows its control. Every event the
// widget receives passes through the control before and after Qt handles
// it: before, to call handlers that may change or swallow the event (a key
// handler runs before the character is inserted); after, to keep the event
// from travelling on to the parent control, as a window's input stays with
// that window.
//
// It also tells assistive technology what the widget is: the layer's one
// accessibility factory asks each of its widgets (accessibleInterface()).
class TWidgetBase {
public:
    TWidgetBase();
    virtual ~TWidgetBase() = default;

    TControl* control() const { return m_control; }
    void setControl(TControl* control) { m_control = control; }

    // The control that `widget` or its nearest ancestor shows, or null.
    static TControl* controlOf(const QWidget* widget);

protected:
    bool routeEvent(QWidget* receiver, QEvent* event, const std::function<bool(QEvent*)>& handle);
    // The interface assistive technology knows this widget by, or null to
    // leave that to Qt. The control's own widget is known by the role the
    // control gives (TControl::accessibleRole()); a widget that must tell
    // more than a role gives an interface of its own.
    virtual QAccessibleInterface* accessibleInterface();

private:
    static QAccessibleInterface* accessibleFactory(const QString& className, QObject* object);

    TControl* m_control = nullptr;
};

template <class W>
class TWidget : public W, public TWidgetBase {
public:
    using W::W;

protected:
    bool event(QEvent* event) override
    {
        return routeEvent(this, event, [this](QEvent* e) { return W::event(e); });
    }
};

// A scroll area's mouse and paint events arrive at its viewport, which Qt
// hands to viewportEvent(); they take the same route.
template <class W>
class TScrollWidget : public TWidget<W> {
    static_assert(std::is_base_of_v<QAbstractScrollArea, W>);

public:
    using TWidget<W>::TWidget;

protected:
    bool viewportEvent(QEvent* event) override
    {
        return this->routeEvent(this->viewport(), event, [this](QEvent* e) { return W::viewportEvent(e); });
    }
};
