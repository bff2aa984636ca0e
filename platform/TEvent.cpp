/*
 * Catches what event handlers throw and shows it through Application, and pairs event metatypes
 * with a parameter list and a binder.
 */
#include "TEvent.h"

#include "Exception.h"
#include "TApplication.h"

using namespace Qt::StringLiterals;

namespace Platform {

bool Dispatch(const std::function<void()>& call)
{
    try {
        call();
        return true;
    } catch (...) {
        ReportCurrentException();
    }
    return false;
}

// Must run inside a catch block: the bare throw rethrows the current exception, and with none it
// would call std::terminate.
void ReportCurrentException()
{
    try {
        throw;
    } catch (const std::exception& error) {
        Application->ShowException(error);
    } catch (...) {
        Application->ShowException(Exception(u"An unexpected error occurred"_s));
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

// Returns null for a type not in the table.
const EventType* FindEventType(QMetaType type)
{
    for (const EventType& eventType : eventTypes) {
        if (eventType.type == type)
            return &eventType;
    }
    return nullptr;
}

} // namespace Platform
