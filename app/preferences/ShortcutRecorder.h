#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

class GlobalShortcut;
class KeyboardShortcuts;

// The field that records the shortcut opening the panel. While it records, the global
// shortcut is released, so the keys of the current one reach the field and can be recorded
// again. A combination takes effect once the desktop grants it; when the desktop refuses
// it, the field says the combination is taken and the earlier shortcut stays in force.
// Main thread; the collaborators must outlive it.
class ShortcutRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool recording READ isRecording NOTIFY recordingChanged)
    // The shortcut in force as the desktop shows it ("Shift+Super+V"); empty when cleared.
    Q_PROPERTY(QString displayText READ displayText NOTIFY shortcutChanged)
    // Why the last combination was not taken; empty when it was.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    ShortcutRecorder(KeyboardShortcuts& shortcuts, GlobalShortcut& grab, QObject* parent = nullptr);

    bool isRecording() const { return recording_; }
    QString displayText() const;
    const QString& message() const { return message_; }

    // Starts recording and releases the global shortcut.
    Q_INVOKABLE void start();

    // A key press while recording, as Qt reports it (Qt::Key, Qt::KeyboardModifiers).
    // Escape alone cancels; a modifier alone waits for the rest of the combination. Any
    // other key ends the recording: the combination is grabbed and saved, or refused with a
    // message. Returns whether the press was taken by the recorder.
    Q_INVOKABLE bool keyPressed(int key, int modifiers);

    // Ends recording without a change; the earlier shortcut is grabbed again.
    Q_INVOKABLE void cancel();

    // Clears the shortcut: nothing is grabbed, and the panel opens from the tray only.
    Q_INVOKABLE void clearShortcut();

    // Whether `key` only modifies others (Shift, Ctrl, Alt, Super, ...).
    static bool isModifierKey(int key);

signals:
    void recordingChanged();
    void shortcutChanged();
    void messageChanged();

private:
    void take(const QKeySequence& keys);
    void finish(const QString& message);
    void regrabStored();

    KeyboardShortcuts& shortcuts_;
    GlobalShortcut& grab_;
    bool recording_ = false;
    QString message_;
};
