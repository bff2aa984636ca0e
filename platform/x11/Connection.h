#pragma once

#include <QByteArray>
#include <QHash>

#include <xcb/xcb.h>

namespace X11 {

// The atom of a name, interned on the server; none when it cannot answer.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);

// Waits until the server has handled every request sent before.
void sync(xcb_connection_t* connection);

// One connection to an X server, with the root of its screen and the atoms
// asked for so far.
class Connection {
public:
    // The display named, or DISPLAY's when none is.
    explicit Connection(const QByteArray& display = QByteArray());
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isValid() const { return m_root != XCB_WINDOW_NONE; }
    xcb_connection_t* get() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char* name);

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    QHash<QByteArray, xcb_atom_t> m_atoms;
};

} // namespace X11
