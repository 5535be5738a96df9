#include "app/common/SignalHub.h"

#include <QCoreApplication>

SignalHub& SignalHub::instance() {
    static SignalHub* hub = [] {
        auto* h = new SignalHub;
        // Owned by the application thread whichever thread asked first.
        if (auto* app = QCoreApplication::instance()) {
            h->moveToThread(app->thread());
        }
        return h;
    }();
    return *hub;
}
