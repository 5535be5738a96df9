#pragma once

#include <QString>
#include <expected>

// Which layer a failure's code belongs to. Codes of different domains are unrelated
// numbers (xcb's connection error 1 is not SQLITE_ERROR), so a code means something only
// together with its domain.
enum class ErrorDomain {
    none,        // no code: the message is all there is
    sqlite,      // an SQLite result code (SQLITE_BUSY, SQLITE_NOTADB, ...)
    system,      // an errno value
    x11,         // an xcb connection error (XCB_CONN_ERROR, ...)
    pasteboard,  // one of Pasteboard's codes
    settings,    // one of AppSettings' codes
    ocr,         // the recognition engine's status
    instance,    // one of InstanceSocket's codes (the running app's socket)
};

// The failure of a fallible operation: the underlying library's message (SQLite's text,
// the X11 failure, a decoder's complaint) and, where the library has one, its code in
// its domain.
struct Error {
    QString message;
    ErrorDomain domain = ErrorDomain::none;
    int code = 0;

    Error() = default;
    explicit Error(QString message) : message(std::move(message)) {}
    Error(QString message, ErrorDomain domain, int code)
        : message(std::move(message)), domain(domain), code(code) {}

    // Whether this is the failure `code` of `domain`.
    bool is(ErrorDomain domain, int code) const {
        return this->domain == domain && this->code == code;
    }

    bool operator==(const Error&) const = default;
};

// The result type of every operation that may fail.
template <typename T>
using Result = std::expected<T, Error>;
