#pragma once

#include <QString>
#include <expected>

// The failure of a fallible operation: the underlying library's message (SQLite's text,
// the X11 failure, a decoder's complaint) and, where the library has one, its code.
struct Error {
    QString message;
    int code = 0;

    Error() = default;
    explicit Error(QString message, int code = 0) : message(std::move(message)), code(code) {}

    bool operator==(const Error&) const = default;
};

// The result type of every operation that may fail.
template <typename T>
using Result = std::expected<T, Error>;
