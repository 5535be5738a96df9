#pragma once

#include <QByteArray>
#include <functional>

namespace StandardError {

// What this process writes to standard error (file descriptor 2, whatever writes to it)
// while `body` runs; it reaches the real standard error no more.
QByteArray captured(const std::function<void()>& body);

}  // namespace StandardError
