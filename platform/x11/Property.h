#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <xcb/xcb.h>

namespace X11 {

// A window property as the server holds it: its type, none when the window
// has no such property, and its bytes.
struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray value;

    bool exists() const { return type != XCB_ATOM_NONE; }
};

Property readProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name);

// The property's value read as 32-bit numbers, such as CARDINALs or ATOMs.
QList<quint32> cardinals(const Property& property);

// Writes a text property of the window and sends it at once.
void writeText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, const QString& text);

} // namespace X11
