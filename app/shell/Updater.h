#pragma once

#include <QString>
#include <functional>

// Where the app learns of newer versions: it checks in the background once started, and
// on request; a version found is reported to the handler. Main thread.
class Updater {
public:
    virtual ~Updater() = default;

    // Whether this build looks for updates at all; when not, the app offers no update
    // commands anywhere.
    virtual bool offersUpdates() const = 0;
    // Starts the background checks.
    virtual void start() = 0;
    // Checks now, showing what it finds.
    virtual void checkNow() = 0;
    virtual void setOnUpdateFound(std::function<void(const QString& version)> handler) = 0;
};
