#pragma once

#include <functional>

// The app-level commands that the panel's own menu offers, as the application builds
// them. A missing callback makes its command do nothing.
struct MenuActions {
    std::function<void()> settings;
    // Pauses or resumes recording; returns whether recording is now paused.
    std::function<bool()> togglePause;
    std::function<void()> clearHistory;
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
};
