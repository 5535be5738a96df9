/*
 * Maps key presses on the open panel to view-model actions and to the two `Actions` callbacks the
 * controller supplies. `handle` first matches fixed keys (Return, Space, Delete, Escape, arrows)
 * whatever the modifiers, then Alt-only letters and Ctrl-only digits. Anything it returns false
 * for goes on to QML. `trackModifiers` mirrors the Ctrl state into the model's `commandHeld`.
 */
#include "app/panel/HistoryPanelKeys.h"

#include "app/panel/HistoryViewModel.h"

#include <QKeyEvent>

namespace {

// Leaving out the keypad and group-switch flags lets the exact comparisons in `handle` still
// match, for example Alt with a keypad key.
constexpr Qt::KeyboardModifiers kModifierKeys =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The modifier keys held; the keypad and group-switch flags are not keys.
Qt::KeyboardModifiers heldModifiers(const QKeyEvent& event) {
    return event.modifiers() & kModifierKeys;
}

// Whether `event` is `key` or, with modifiers that change the character, types `letter`.
bool isLetter(const QKeyEvent& event, Qt::Key key, QChar letter) {
    return event.key() == key || event.text().toLower() == QString(letter);
}

}  // namespace

HistoryPanelKeys::HistoryPanelKeys(HistoryViewModel& model, Actions actions)
    : model_(model), actions_(std::move(actions)) {}

bool HistoryPanelKeys::handle(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = heldModifiers(event);
    // Arrow keys are consumed with any modifiers; Left and Up both move back by one.
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return handleReturn(modifiers);
        case Qt::Key_Space:
            return handleSpace(modifiers);
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            return handleDelete(modifiers);
        case Qt::Key_Escape:
            return handleEscape();
        case Qt::Key_Left:
        case Qt::Key_Up:
            model_.moveSelection(-1);
            return true;
        case Qt::Key_Right:
        case Qt::Key_Down:
            model_.moveSelection(1);
            return true;
        default:
            break;
    }
    // Only exactly Alt or exactly Ctrl reach these handlers; a key with Ctrl+Alt, for example, is
    // left unconsumed.
    if (modifiers == Qt::AltModifier) {
        return handleAlt(event);
    }
    return modifiers == Qt::ControlModifier && handleCtrl(event);
}

void HistoryPanelKeys::trackModifiers(const QKeyEvent& event) {
    // On the Ctrl key's own event, the event type decides rather than the modifier flags: a press
    // means held, a release means not.
    if (event.key() == Qt::Key_Control) {
        model_.setCommandHeld(event.type() == QEvent::KeyPress);
        return;
    }
    model_.setCommandHeld(event.modifiers().testFlag(Qt::ControlModifier));
}

bool HistoryPanelKeys::handleReturn(Qt::KeyboardModifiers modifiers) {
    // Shift+Return pastes the stack only when the stack is non-empty; with an empty stack it falls
    // through to activation. Shift+Alt+Return activates the clip as plain text.
    if (modifiers == Qt::ShiftModifier && !model_.stack().isEmpty()) {
        model_.pasteStack(false);
        return true;
    }
    const bool plainText =
        modifiers.testFlag(Qt::ShiftModifier) && modifiers.testFlag(Qt::AltModifier);
    model_.activateSelected(plainText);
    return true;
}

bool HistoryPanelKeys::handleSpace(Qt::KeyboardModifiers modifiers) {
    // Space with a modifier, or during a search, is left to the field, so a query can contain
    // spaces.
    if (modifiers != Qt::NoModifier || model_.isSearching()) {
        return false;
    }
    const std::optional<ClipItem> item = model_.selected();
    if (!item) {
        return false;
    }
    if (actions_.togglePreview) {
        actions_.togglePreview(*item);
    }
    return true;
}

bool HistoryPanelKeys::handleDelete(Qt::KeyboardModifiers modifiers) {
    // Without Alt, both keys go to the search field for editing. With Alt they are consumed even
    // when nothing is selected.
    if (!modifiers.testFlag(Qt::AltModifier)) {
        return false;
    }
    if (const std::optional<ClipItem> item = model_.selected()) {
        model_.deleteItem(*item);
    }
    return true;
}

bool HistoryPanelKeys::handleEscape() {
    // A first Escape clears the search, and a second one closes the panel.
    if (model_.isSearching()) {
        model_.setQuery(QString());
    } else if (actions_.hide) {
        actions_.hide();
    }
    return true;
}

bool HistoryPanelKeys::handleAlt(const QKeyEvent& event) {
    if (isLetter(event, Qt::Key_P, u'p')) {
        togglePinned();
        return true;
    }
    if (isLetter(event, Qt::Key_S, u's')) {
        if (const std::optional<ClipItem> item = model_.selected()) {
            model_.toggleStack(*item);
        }
        return true;
    }
    return false;
}

bool HistoryPanelKeys::handleCtrl(const QKeyEvent& event) {
    // Ctrl+1 to Ctrl+9 pick the first nine cards; Ctrl+3 gives digit 3 and index 2. Ctrl+0 gives 0
    // and is left unconsumed.
    const int digit = event.key() - Qt::Key_0;
    if (digit < 1 || digit > 9) {
        return false;
    }
    if (const std::optional<ClipItem> item = model_.select(digit - 1); item && item->id) {
        model_.activate(*item->id, false);
    }
    // Consumed even when the digit is past the last card.
    return true;
}

void HistoryPanelKeys::togglePinned() {
    const std::optional<ClipItem> item = model_.selected();
    if (item && item->id) {
        model_.setPinned(*item->id, !item->pinned);
    }
}
