#pragma once

#include "core/ClipItem.h"

#include <Qt>
#include <functional>

class HistoryViewModel;
class QKeyEvent;

// What the keyboard does while the history panel is open, Ctrl standing for Command and Alt
// for Option. A key press it consumes becomes an action on the view model; one it leaves
// (`handle` false) goes on to the search field. Holding Ctrl shows the cards' Ctrl-digit
// badges. Main thread; the view model must outlive it.
class HistoryPanelKeys {
public:
    struct Actions {
        // Closes the panel (Escape without a search).
        std::function<void()> hide;
        // Opens or closes the preview of the selected clip (Space).
        std::function<void(const ClipItem& item)> togglePreview;
    };

    HistoryPanelKeys(HistoryViewModel& model, Actions actions);

    // Runs the key's action; true when the key is consumed.
    bool handle(const QKeyEvent& event);
    // Follows a key press or release into `commandHeld`.
    void trackModifiers(const QKeyEvent& event);

private:
    bool handleReturn(Qt::KeyboardModifiers modifiers);
    bool handleSpace(Qt::KeyboardModifiers modifiers);
    bool handleDelete(Qt::KeyboardModifiers modifiers);
    bool handleEscape();
    bool handleAlt(const QKeyEvent& event);
    bool handleCtrl(const QKeyEvent& event);
    void togglePinned();

    HistoryViewModel& model_;
    Actions actions_;
};
