#pragma once

#include "platform/x11/X11WindowIdentity.h"

// The terminal emulators, whose paste shortcut is Ctrl+Shift+V (Ctrl+V reaches the program
// running inside them).
namespace TerminalApps {

// Whether the window belongs to a known terminal emulator: its app id, WM_CLASS class or
// instance name matches one of the known ids, ignoring case.
bool isTerminal(const X11WindowIdentity& window);

}  // namespace TerminalApps
