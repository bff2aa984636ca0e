/*
 * Runs event handlers so that a failing one is reported instead of unwinding into its caller.
 * Dispatch catches whatever the handler throws, and ReportCurrentException rethrows it to sort it
 * by type and pass it to the installed reporter. A table pairs event types with the parameter list
 * and binder the form reader needs.
 */
#include "core/TEvent.h"

#include "core/Exception.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

void printException(const std::exception& error)
{
    const auto* exception = dynamic_cast<const Exception*>(&error);
    const QString message = exception ? exception->Message() : QString::fromLocal8Bit(error.what());
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

ExceptionReporter reporter = &printException;

// How many handler calls are under way, one inside another.
int runningHandlers = 0;

} // namespace

void SetExceptionReporter(ExceptionReporter value)
{
    // Null brings back the standard error printer, so the reporter can be called unchecked.
    reporter = value ? value : &printException;
}

bool Dispatch(const std::function<void()>& call)
{
    // Declared outside the try block, so the count still includes this call while its error is
    // being reported.
    struct Running {
        Running() { ++runningHandlers; }
        ~Running() { --runningHandlers; }
    } running;
    try {
        call();
        return true;
    } catch (...) {
        ReportCurrentException();
    }
    return false;
}

bool HandlerRunning()
{
    return runningHandlers > 0;
}

void ReportCurrentException()
{
    try {
        // A bare throw needs an exception being handled; with none, the program terminates.
        throw;
    } catch (const std::exception& error) {
        reporter(error);
    } catch (...) {
        reporter(Exception(u"An unexpected error occurred"_s));
    }
}

namespace {

template <class Event>
QVariant bindEvent(QObject* target, const QMetaMethod& method)
{
    return QVariant::fromValue(Event::FromMetaMethod(target, method));
}

const EventType eventTypes[] = {
    {QMetaType::fromType<TNotifyEvent>(), "(TObject*)", &bindEvent<TNotifyEvent>},
    {QMetaType::fromType<TKeyPressEvent>(), "(TObject*,QChar&)", &bindEvent<TKeyPressEvent>},
};

} // namespace

const EventType* FindEventType(QMetaType type)
{
    for (const EventType& eventType : eventTypes) {
        if (eventType.type == type)
            return &eventType;
    }
    return nullptr;
}

} // namespace Platform
