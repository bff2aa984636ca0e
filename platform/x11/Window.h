#pragma once

#include <QImage>
#include <QList>
#include <QPoint>

#include <xcb/xcb.h>

namespace X11 {

class Connection;

// The top-level windows that the process maps. Without a window manager
// they are children of the root; _NET_WM_PID tells them apart from any
// other client's.
QList<xcb_window_t> mappedTopLevelsOf(Connection& x, qint64 pid);

// The client area as the server holds it, in the screen's 24-bit depth; a
// null image when the window is gone or has another depth.
QImage capture(Connection& x, xcb_window_t window);

// Asks the window to close, the way a window manager does; false when the
// server refuses to pass the request on.
bool requestClose(Connection& x, xcb_window_t window);

// Presses and releases a key with the given modifiers held, as the server
// reports a key to the window that has the keyboard.
void sendKey(Connection& x, xcb_window_t window, xcb_keycode_t key, uint16_t modifiers);

// Presses and releases a mouse button at a point of the window's client area.
void sendClick(Connection& x, xcb_window_t window, xcb_button_t button, const QPoint& point);

} // namespace X11
