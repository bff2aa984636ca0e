#pragma once

#include "x11/Reply.h"

#include <QList>

#include <xcb/xcb.h>

#include <climits>
#include <optional>

namespace X11 {

// The keysyms that each key of the server's keyboard gives, level by level
// (plain, shifted and so on), as they were when it was read.
class KeyboardMapping {
public:
    explicit KeyboardMapping(xcb_connection_t* connection);

    bool isValid() const { return bool(m_reply); }
    // How many keysyms each key has room for.
    int levels() const { return m_reply ? m_reply->keysyms_per_keycode : 0; }
    // The keys that give no keysym at all, free to be given one.
    QList<xcb_keycode_t> freeKeys() const;

    struct Key {
        xcb_keycode_t code = 0;
        int level = 0;
    };
    // The first key that gives `keysym` on one of its first `levels` levels.
    std::optional<Key> find(xcb_keysym_t keysym, int levels = INT_MAX) const;

private:
    const xcb_keysym_t* keysyms() const;

    Reply<xcb_get_keyboard_mapping_reply_t> m_reply;
    xcb_keycode_t m_firstKey = 0;
    int m_keyCount = 0;
};

} // namespace X11
