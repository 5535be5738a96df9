#pragma once

#include <cstdlib>
#include <memory>

// Owns a reply (or error) that xcb allocated with malloc.
struct X11ReplyDeleter {
    void operator()(void* reply) const { std::free(reply); }
};

template <typename T>
using X11Reply = std::unique_ptr<T, X11ReplyDeleter>;
