#pragma once

#include "app/preferences/UpdateCheckResult.h"
#include "app/shell/Updater.h"

#include <functional>

class UpdateController;

// The app's updater: the signed-feed checks of UpdateController, with the outcome of a check
// the user asked for shown in its own small dialog. Main thread; `controller` must outlive
// it.
class FeedUpdater : public Updater {
public:
    using ShowResult = std::function<void(const UpdateCheckResult&)>;

    // `showResult` presents a user-initiated check's outcome (the update dialog unless a
    // test supplies another).
    explicit FeedUpdater(UpdateController& controller, ShowResult showResult = {});

    // Whether the build has a signing key and a feed address (see UpdateController).
    bool offersUpdates() const override;
    // Starts the background checks; an updater that cannot start says why in the trace.
    void start() override;
    // Checks now for the user and shows the outcome, whatever it is.
    void checkNow() override;
    // `handler` hears of versions found by background checks only.
    void setOnUpdateFound(std::function<void(const QString& version)> handler) override;

private:
    UpdateController& controller_;
    ShowResult showResult_;
};
