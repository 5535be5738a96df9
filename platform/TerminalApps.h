#pragma once

#include <QString>

// The terminal emulators, whose paste shortcut is Ctrl+Shift+V (Ctrl+V reaches the program
// running inside them).
namespace TerminalApps {

// Whether `name` (an app id, a window class or instance name) is one of a known terminal
// emulator's, ignoring case.
bool isTerminal(const QString& name);

}  // namespace TerminalApps
