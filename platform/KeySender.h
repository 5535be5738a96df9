#pragma once

// Synthesised key presses into other apps.
class KeySender {
public:
    virtual ~KeySender() = default;

    // Whether this process may synthesise key presses. Always true where no permission is
    // needed.
    virtual bool isTrusted() const = 0;

    // Asks the user for the permission to synthesise key presses; does nothing where none
    // is needed.
    virtual void requestTrust() = 0;

    // Remembers the window that is active now, as the target of the next paste. Called just
    // before our own panel takes focus.
    virtual void rememberActiveWindow() = 0;

    // Re-activates the remembered window (when there is one and it still exists), then
    // presses and releases the paste shortcut of that app (Ctrl+V; Ctrl+Shift+V in
    // terminals). Main thread.
    virtual void sendPaste() = 0;
};
