#include "x11/Connection.h"

#include "x11/Reply.h"

namespace X11 {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void sync(xcb_connection_t* connection)
{
    // Any request with a reply will do: the server answers requests in order.
    const Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

Connection::Connection(const QByteArray& display)
{
    int screenNumber = 0;
    m_connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data->root;
}

// libxcb hands back a connection object even when it could not connect,
// and that one too is released here.
Connection::~Connection()
{
    xcb_disconnect(m_connection);
}

xcb_atom_t Connection::atom(const char* name)
{
    if (const auto known = m_atoms.constFind(name); known != m_atoms.cend())
        return known.value();
    const xcb_atom_t atom = internAtom(m_connection, name);
    m_atoms.insert(name, atom);
    return atom;
}

} // namespace X11
