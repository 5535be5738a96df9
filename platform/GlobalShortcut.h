#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

// One system-wide keyboard shortcut. `activated` is emitted on the main thread on key
// press only (never on release or auto-repeat), whatever the state of Caps Lock and Num
// Lock.
class GlobalShortcut : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~GlobalShortcut() override = default;

    // Grabs `keys` (one key with modifiers), replacing any earlier one. Returns false when
    // the key cannot be grabbed (another program holds it, or it is not a single key); the
    // earlier shortcut is then released.
    virtual bool setShortcut(const QKeySequence& keys) = 0;

    // Releases the shortcut; nothing is grabbed afterwards.
    virtual void clear() = 0;

    // The grabbed shortcut; empty when none.
    virtual QKeySequence shortcut() const = 0;

    // Whether this desktop lets the app have a global shortcut at all. Where it does not (most
    // Wayland compositors), the user binds the command `brimwell` in the desktop's own
    // settings instead: a second `brimwell` toggles the panel. True until the desktop has said
    // otherwise; `canGrabChanged` reports a change.
    virtual bool canGrab() const { return true; }

    // How the shortcut is shown: its modifiers in the order Ctrl, Alt, Shift, Super (the key
    // Qt calls Meta), then its key, joined by "+" ("Shift+Super+V"); empty when none.
    QString displayText() const;
    static QString displayText(const QKeySequence& keys);
    // The shortcut that `text` names, in displayText's form or Qt's portable one ("Meta" for
    // Super); empty when it names none.
    static QKeySequence fromText(const QString& text);

    // The shortcut that opens the panel until the user records another: Shift+Super+V
    // (Ctrl+Shift+V is the terminals' paste).
    static QKeySequence defaultOpenPanel();

signals:
    void activated();
    void canGrabChanged(bool canGrab);
};
