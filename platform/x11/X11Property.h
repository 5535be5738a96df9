#pragma once

#include <xcb/xcb.h>
#include <QByteArray>
#include <cstdint>

// A window property's value as the server handed it over: its type, its format (8, 16 or
// 32 bits a unit), the bytes read and how many bytes were left unread past the length asked.
struct X11Property {
    xcb_atom_t type = XCB_NONE;
    uint8_t format = 0;
    QByteArray bytes;
    uint32_t bytesAfter = 0;
};
