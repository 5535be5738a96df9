/*
 * Adapts UpdateController to the Updater interface by forwarding each call. Its only addition is
 * the presenter for checks the user starts, which defaults to UpdateDialog::show.
 */
#include "app/preferences/FeedUpdater.h"

#include "app/preferences/UpdateController.h"
#include "app/preferences/UpdateDialog.h"

FeedUpdater::FeedUpdater(UpdateController& controller, ShowResult showResult)
    : controller_(controller), showResult_(std::move(showResult)) {
    // An empty presenter is replaced here, so checkNow always has something to call.
    if (!showResult_) {
        showResult_ = [](const UpdateCheckResult& result) { UpdateDialog::show(result); };
    }
}

bool FeedUpdater::offersUpdates() const {
    return controller_.offersUpdates();
}

void FeedUpdater::start() {
    // The controller traces why it could not start; the app runs on without checks.
    [[maybe_unused]] const Result<void> started = controller_.start();
}

void FeedUpdater::checkNow() {
    controller_.checkNow(showResult_);
}

void FeedUpdater::setOnUpdateFound(std::function<void(const QString& version)> handler) {
    // The controller holds a single handler, so this replaces any earlier one.
    controller_.onUpdateFound = std::move(handler);
}
