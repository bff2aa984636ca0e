/*
 * Fetches the keycode table once, at construction, and answers both searches from that copy. The
 * table is one flat array with levels() entries per key, in keycode order. Without a reply both
 * searches find nothing.
 */
#include "x11/KeyboardMapping.h"

#include <algorithm>

namespace X11 {

KeyboardMapping::KeyboardMapping(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // The protocol keeps keycodes within 8 to 255, so the count is at most 248 and fits in eight
    // bits.
    const uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    m_reply.reset(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
    m_firstKey = setup->min_keycode;
    m_keyCount = count;
}

const xcb_keysym_t* KeyboardMapping::keysyms() const
{
    return xcb_get_keyboard_mapping_keysyms(m_reply.get());
}

QList<xcb_keycode_t> KeyboardMapping::freeKeys() const
{
    QList<xcb_keycode_t> free;
    if (!m_reply)
        return free;
    const int perKey = levels();
    const xcb_keysym_t* all = keysyms();
    for (int key = 0; key < m_keyCount; ++key) {
        if (std::all_of(
                all + key * perKey, all + (key + 1) * perKey, [](xcb_keysym_t k) { return k == XCB_NO_SYMBOL; }))
            free << xcb_keycode_t(m_firstKey + key);
    }
    return free;
}

std::optional<KeyboardMapping::Key> KeyboardMapping::find(xcb_keysym_t keysym, int levels) const
{
    if (!m_reply)
        return std::nullopt;
    const int perKey = this->levels();
    const xcb_keysym_t* all = keysyms();
    // With 7 keysyms per key and first keycode 8, index 15 is keycode 8 + 15 / 7 = 10, level 15 %
    // 7 = 1.
    for (int i = 0; i < m_keyCount * perKey; ++i) {
        if (all[i] == keysym && i % perKey < levels)
            return Key{xcb_keycode_t(m_firstKey + i / perKey), i % perKey};
    }
    return std::nullopt;
}

} // namespace X11
