// A clipboard owner for the end-to-end capture benchmark, on $DISPLAY:
//   burst N INTERVAL_MS PREFIX  takes the clipboard N times, INTERVAL_MS apart, with the
//                               texts PREFIX000 … (zero-padded), serving each until the
//                               next one replaces it; then serves the last until killed.
//   hang                        takes the clipboard and never answers a request.
// It exists so the benchmark can copy faster than one process per copy allows, and can
// stand in for an owner that hangs; it is not part of the app.
#include "core/PasteboardTypes.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Pasteboard.h"

#include <unistd.h>
#include <QByteArray>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

int burst(int count, int intervalMs, const QByteArray& prefix) {
    Result<std::unique_ptr<X11Pasteboard>> pasteboard = X11Pasteboard::create();
    if (!pasteboard) {
        std::fprintf(stderr, "%s\n", qPrintable(pasteboard.error().message));
        return 1;
    }
    auto next = std::chrono::steady_clock::now();
    for (int i = 1; i <= count; ++i) {
        PasteboardItem item;
        item.setData(PasteboardTypes::plainText,
                     prefix + QByteArray::number(i).rightJustified(3, '0'));
        (*pasteboard)->write({item});
        next += std::chrono::milliseconds(intervalMs);
        std::this_thread::sleep_until(next);
    }
    std::puts("burst written");
    std::fflush(stdout);
    (*pasteboard)->waitUntilSelectionLost();
    return 0;
}

int hang() {
    Result<std::unique_ptr<X11Connection>> connection = X11Connection::open();
    if (!connection) {
        std::fprintf(stderr, "%s\n", qPrintable(connection.error().message));
        return 1;
    }
    const xcb_window_t window = (*connection)->createWindow(0);
    xcb_set_selection_owner((*connection)->handle(), window, (*connection)->atom("CLIPBOARD"),
                            XCB_CURRENT_TIME);
    (*connection)->flush();
    std::puts("owning");
    std::fflush(stdout);
    // Requests pile up unread until the process is killed.
    for (;;) {
        pause();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && QByteArray(argv[1]) == "burst") {
        return burst(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    }
    if (argc == 2 && QByteArray(argv[1]) == "hang") {
        return hang();
    }
    std::fprintf(stderr, "usage: %s burst N INTERVAL_MS PREFIX | hang\n", argv[0]);
    return 2;
}
