#pragma once

#include "core/TObject.h"

#include <QChar>
#include <QMetaMethod>
#include <QMetaType>
#include <QPointer>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>

namespace Platform {

// Runs one handler call. Every event handler of every component is called
// through here, so that an exception never unwinds into Qt's event loop: it
// is shown in the application's error box and the program goes on.
// Returns false when the handler failed.
bool Dispatch(const std::function<void()>& call);

// Whether a handler is running. Code it calls may be deep inside one of a
// widget's own events, which Qt goes on with once the handler returns.
bool HandlerRunning();

// Shows the exception being handled in the error box; for use in a catch
// block.
void ReportCurrentException();

// What shows an exception's error box. The application installs its own
// when it starts; until then errors go to the standard error stream.
using ExceptionReporter = void (*)(const std::exception& error);
void SetExceptionReporter(ExceptionReporter reporter);

} // namespace Platform

// A handler bound to an event: a method of some object, usually the form,
// called with the event's arguments. Bound by name from a form description
// (a published method) or in code (any method of the right signature).
template <typename... Args>
class TEvent {
public:
    TEvent() = default;

    template <class C>
    TEvent(C* target, void (C::*method)(Args...))
        : m_target(target)
        , m_call([target, method](Args... args) { (target->*method)(std::forward<Args>(args)...); })
    {
        static_assert(std::is_base_of_v<QObject, C>, "handlers are methods of QObjects");
    }

    // Binds a method found through Qt's meta-object system; its parameters
    // must be exactly Args (the form reader checks that first).
    static TEvent FromMetaMethod(QObject* target, const QMetaMethod& method)
    {
        TEvent event;
        event.m_target = target;
        const int index = method.methodIndex();
        event.m_call = [target, index](Args... args) {
            void* argv[] = {nullptr, const_cast<void*>(static_cast<const void*>(std::addressof(args)))...};
            QMetaObject::metacall(target, QMetaObject::InvokeMetaMethod, index, argv);
        };
        return event;
    }

    explicit operator bool() const { return bool(m_call); }

    // Calls the handler through the dispatcher, and returns false when the
    // handler raised an exception. The call is copied first so that a
    // handler may rebind or clear the very event that called it.
    bool operator()(Args... args) const
    {
        if (!m_call)
            return true;
        const std::function<void(Args...)> call = m_call;
        const QPointer<QObject> target = m_target;
        return Platform::Dispatch([&] {
            if (target)
                call(std::forward<Args>(args)...);
        });
    }

private:
    QPointer<QObject> m_target;
    std::function<void(Args...)> m_call;
};

using TNotifyEvent = TEvent<TObject*>;
using TKeyPressEvent = TEvent<TObject*, QChar&>;

Q_DECLARE_METATYPE(TNotifyEvent)
Q_DECLARE_METATYPE(TKeyPressEvent)

namespace Platform {

// What the form reader needs to bind an event setting: the handler's
// parameter list as Qt normalises it, and how to make the event value.
struct EventType {
    QMetaType type;
    const char* parameters;
    QVariant (*bind)(QObject* target, const QMetaMethod& method);
};

// The event type of a property of type `type`, or null when that is not an
// event.
const EventType* FindEventType(QMetaType type);

} // namespace Platform
