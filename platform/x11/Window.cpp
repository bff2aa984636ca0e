/*
 * Finds a process's windows, copies their pixels and sends them input, all over one Connection.
 * The lookups, the capture and the close request wait for the server's answer, whereas keys and
 * clicks are only flushed out. A caller that needs those handled by the server first must wait for
 * it separately, and even then the client may not have acted on them.
 */
#include "x11/Window.h"

#include "x11/Connection.h"
#include "x11/Property.h"
#include "x11/Reply.h"

namespace X11 {

QList<xcb_window_t> mappedTopLevelsOf(Connection& x, qint64 pid)
{
    QList<xcb_window_t> found;
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), x.root()), nullptr));
    if (!tree)
        return found;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), children[i]), nullptr));
        // A window can be destroyed after the tree was read; its attributes then come back null
        // and it is skipped.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        // A window without the property yields an empty list, so the size test must come before
        // first().
        const QList<quint32> owner = cardinals(readProperty(x.get(), children[i], x.atom("_NET_WM_PID")));
        if (owner.size() == 1 && owner.first() == pid)
            found << children[i];
    }
    return found;
}

QImage capture(Connection& x, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), nullptr));
    if (!geometry)
        return QImage();
    const Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(x.get(),
        xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
        nullptr));
    // The copy below takes 4 bytes a pixel with no row padding: 100 x 50 pixels must come as
    // exactly 20000 bytes.
    if (!reply || reply->depth != 24
        || xcb_get_image_data_length(reply.get()) != geometry->width * geometry->height * 4)
        return QImage();
    // This QImage only borrows the reply's buffer, which is freed on return, so copy() must give
    // the result its own pixels.
    return QImage(
        xcb_get_image_data(reply.get()), geometry->width, geometry->height, geometry->width * 4, QImage::Format_RGB32)
        .copy();
}

bool requestClose(Connection& x, xcb_window_t window)
{
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = x.atom("WM_PROTOCOLS");
    close.data.data32[0] = x.atom("WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    // An empty event mask addresses the client that created the window. The check waits for the
    // server, so no flush is needed; success means the message was passed on, not that the window
    // closed.
    const Reply<xcb_generic_error_t> error(xcb_request_check(x.get(),
        xcb_send_event_checked(x.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close))));
    return !error;
}

void sendKey(Connection& x, xcb_window_t window, xcb_keycode_t key, uint16_t modifiers)
{
    for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = key;
        event.time = XCB_CURRENT_TIME;
        event.root = x.root();
        event.event = window;
        event.child = XCB_WINDOW_NONE;
        event.state = modifiers;
        event.same_screen = 1;
        // Only clients that selected key presses or releases on this window receive the event; it
        // does not propagate to ancestors.
        xcb_send_event(x.get(), 0, window, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
            reinterpret_cast<const char*>(&event));
    }
    xcb_flush(x.get());
}

void sendClick(Connection& x, xcb_window_t window, xcb_button_t button, const QPoint& point)
{
    // The release carries its own button's mask: button 3 shifts 0x100 left by 2, giving 0x400.
    // The masks cover buttons 1 to 5, and the button must not be 0.
    for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        xcb_button_press_event_t click{};
        click.response_type = type;
        click.detail = button;
        click.time = XCB_CURRENT_TIME;
        click.root = x.root();
        click.event = window;
        click.child = XCB_WINDOW_NONE;
        click.event_x = int16_t(point.x());
        click.event_y = int16_t(point.y());
        // While a button is down the server reports it among the modifiers.
        click.state = type == XCB_BUTTON_RELEASE ? uint16_t(XCB_BUTTON_MASK_1 << (button - 1)) : 0;
        click.same_screen = 1;
        xcb_send_event(x.get(), 0, window, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
            reinterpret_cast<const char*>(&click));
    }
    xcb_flush(x.get());
}

} // namespace X11
