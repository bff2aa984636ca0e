#include "x11/Property.h"

#include "x11/Connection.h"
#include "x11/Reply.h"

#include <cstring>

namespace X11 {

Property readProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name)
{
    // The length is in 32-bit units and the server trims it to what the property holds.
    const auto cookie = xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 24);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    Property property;
    if (reply) {
        property.type = reply->type;
        property.value = QByteArray(
            static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    }
    return property;
}

QList<quint32> cardinals(const Property& property)
{
    QList<quint32> values(property.value.size() / int(sizeof(quint32)));
    std::memcpy(values.data(), property.value.constData(), values.size() * sizeof(quint32));
    return values;
}

void writeText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, const QString& text)
{
    // The property is text in the ICCCM's sense: Latin-1 as STRING covers
    // every name made of a file name's usual letters; anything else goes as
    // UTF8_STRING, which the X libraries read as text too.
    QByteArray bytes;
    xcb_atom_t type = XCB_ATOM_STRING;
    bool latin1 = true;
    for (const QChar c : text)
        latin1 = latin1 && c.unicode() < 0x100;
    if (latin1) {
        bytes = text.toLatin1();
    } else {
        bytes = text.toUtf8();
        type = internAtom(connection, "UTF8_STRING");
    }
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, window, name, type, 8, uint32_t(bytes.size()), bytes.constData());
    xcb_flush(connection);
}

} // namespace X11
