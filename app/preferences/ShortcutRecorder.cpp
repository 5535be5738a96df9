/*
 * Records the global shortcut that opens the panel from key presses the view forwards. start
 * releases the desktop grab so the current combination reaches the view instead of the desktop.
 * keyPressed then cancels, keeps waiting, refuses, or hands the combination to take. take asks
 * GlobalShortcut for the grab first and saves it in KeyboardShortcuts only once the grab is
 * granted. Every outcome ends in finish, which clears the recording flag and sets the message.
 * Refused and cancelled outcomes first call regrabStored, so the stored shortcut works again.
 */
#include "app/preferences/ShortcutRecorder.h"

#include "app/settings/KeyboardShortcuts.h"
#include "platform/GlobalShortcut.h"

namespace {

// Only these four count. Any other flag Qt reports, such as the keypad one, is masked off and
// never enters the recorded sequence.
constexpr Qt::KeyboardModifiers kRecordedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Function keys may stand alone; any other key needs Ctrl, Alt or Super, or it would stop
// working for typing in every app.
bool needsModifier(int key) {
    // Qt's codes for letters, digits and Escape lie below Key_F1, so they need a modifier. Key_F5
    // lies inside the range and may stand alone.
    return key < Qt::Key_F1 || key > Qt::Key_F35;
}

}  // namespace

ShortcutRecorder::ShortcutRecorder(KeyboardShortcuts& shortcuts, GlobalShortcut& grab,
                                   QObject* parent)
    : QObject(parent), shortcuts_(shortcuts), grab_(grab) {}

QString ShortcutRecorder::displayText() const {
    return shortcuts_.displayText(KeyboardShortcuts::openPanel());
}

void ShortcutRecorder::start() {
    // A second start while recording is ignored.
    if (recording_) {
        return;
    }
    grab_.clear();
    recording_ = true;
    emit recordingChanged();
    // A refusal from the previous attempt is dropped when a new one begins.
    if (!message_.isEmpty()) {
        message_.clear();
        emit messageChanged();
    }
}

bool ShortcutRecorder::keyPressed(int key, int modifiers) {
    if (!recording_) {
        return false;
    }
    const Qt::KeyboardModifiers held = Qt::KeyboardModifiers(modifiers) & kRecordedModifiers;
    // Escape with Ctrl, Alt, Super or Shift falls through and is treated as a combination.
    if (key == Qt::Key_Escape && held == Qt::NoModifier) {
        cancel();
        return true;
    }
    // Returning true without finishing keeps recording, so Ctrl pressed alone waits for the next
    // key. Key_unknown is in the list, so a key Qt cannot identify is never recorded.
    if (isModifierKey(key)) {
        return true;
    }
    // Shift alone is not enough: Shift+A is refused, while Shift+F5 and Ctrl+Shift+V go through.
    const Qt::KeyboardModifiers strong = held & ~Qt::KeyboardModifiers(Qt::ShiftModifier);
    if (needsModifier(key) && strong == Qt::NoModifier) {
        // start released the grab, so without this the refusal would leave no shortcut working.
        regrabStored();
        finish(tr("Use Ctrl, Alt or Super in the shortcut"));
        return true;
    }
    take(QKeySequence(QKeyCombination(held, Qt::Key(key))));
    return true;
}

void ShortcutRecorder::cancel() {
    // Outside recording nothing was released, so nothing is grabbed again.
    if (!recording_) {
        return;
    }
    regrabStored();
    finish(QString());
}

void ShortcutRecorder::clearShortcut() {
    // The grab is released even when saving fails, so the shortcut stops working for this run
    // either way.
    grab_.clear();
    const Result<void> stored = shortcuts_.setShortcut(KeyboardShortcuts::openPanel(), {});
    finish(stored ? QString()
                  : tr("The shortcut could not be saved: %1").arg(stored.error().message));
    emit shortcutChanged();
}

bool ShortcutRecorder::isModifierKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
        case Qt::Key_unknown:
            return true;
        default:
            return false;
    }
}

void ShortcutRecorder::take(const QKeySequence& keys) {
    // The grab comes before the save, so a combination the desktop refuses never reaches the
    // settings. If the save then fails, the grab stays in force for this run.
    if (!grab_.setShortcut(keys)) {
        regrabStored();
        finish(tr("%1 is taken by another app").arg(GlobalShortcut::displayText(keys)));
        return;
    }
    const Result<void> stored = shortcuts_.setShortcut(KeyboardShortcuts::openPanel(), keys);
    finish(stored ? QString()
                  : tr("The shortcut works until Brimwell quits, but could not be saved: %1")
                        .arg(stored.error().message));
    emit shortcutChanged();
}

void ShortcutRecorder::finish(const QString& message) {
    if (recording_) {
        recording_ = false;
        emit recordingChanged();
    }
    // Emits only on a real change. An empty message clears an earlier refusal.
    if (message != message_) {
        message_ = message;
        emit messageChanged();
    }
}

void ShortcutRecorder::regrabStored() {
    const QKeySequence stored = shortcuts_.shortcut(KeyboardShortcuts::openPanel());
    // A cleared shortcut is stored as empty, and then nothing is grabbed.
    if (!stored.isEmpty()) {
        grab_.setShortcut(stored);
    }
}
