/*
 * Asks the X server directly for the state of the Escape key, without going through Qt's event
 * queue. The key code is found by searching the server's keyboard map for the Escape symbol, and
 * is then tested in the bitmap of pressed keys.
 */
#include "app/CHmEscapeKey.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr xcb_keysym_t kEscapeKeysym = 0xff1b;

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// xcb hands out replies allocated with malloc, which the caller must release with free, not
// delete.
struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};

// The key code of the Escape key in the server's keyboard map; 0 for none.
xcb_keycode_t EscapeKeycode(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!setup || setup->max_keycode < setup->min_keycode)
        return 0;
    // Both limits are inclusive: key codes 8 to 255 make 248, which still fits the request's 8-bit
    // count.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, FreeReply> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return 0;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    // The symbols lie in one flat list, a fixed number for each key code. With 7 per code and a
    // lowest code of 8, index 10 belongs to code 8 + 10 / 7 = 9.
    for (int i = 0; i < length; ++i)
        if (symbols[i] == kEscapeKeysym)
            return xcb_keycode_t(setup->min_keycode + i / mapping->keysyms_per_keycode);
    return 0;
}

} // namespace

bool HmIsEscapeKeyDown()
{
    // Only a key meant for the program: one of its windows has the focus.
    if (!QGuiApplication::focusWindow())
        return false;
    xcb_connection_t* connection = Connection();
    if (!connection || xcb_connection_has_error(connection))
        return false;
    // Looked up once and kept, so later calls need only the key state from the server.
    static const xcb_keycode_t escape = EscapeKeycode(connection);
    if (escape == 0)
        return false;
    const std::unique_ptr<xcb_query_keymap_reply_t, FreeReply> keys(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
    // One bit for each key code, lowest bit first: code 9 is bit 1 of byte 1.
    return keys && (keys->keys[escape / 8] >> (escape % 8) & 1) != 0;
}
