// The toasts of ToastController on an X server, for tests that follow their window.
// Usage: toast_probe <motion|still> <text> [<text>@<when>]...
// Shows the first <text> at once and each later one <when> after it: <msecs> after the first
// toast, or "end", as soon as the toast before it ends (its window starts fading out, or is
// hidden where it does not fade); with the desktop's animations on ("motion") or off
// ("still"). Prints a line right after each toast is shown, "shown <msecs> <map state>
// <text>", and one each time the window is hidden, "hidden <msecs> <map state> <text>" (the
// toast's text at that moment). <msecs> counts from the first toast; the map state is the X
// server's for the toast window ("viewable", "unviewable", "unmapped"). Ends once every toast
// was shown and the window is hidden.
#include "app/shell/ToastController.h"

#include <xcb/xcb.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

namespace {

// What the X server says of `window` now: the reply comes after every request sent before.
const char* mapState(const QWidget* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return "no-x-server";
    }
    xcb_connection_t* connection = x11->connection();
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, xcb_window_t(window->winId())), nullptr);
    if (reply == nullptr) {
        return "no-window";
    }
    const uint8_t state = reply->map_state;
    std::free(reply);
    switch (state) {
        case XCB_MAP_STATE_VIEWABLE:
            return "viewable";
        case XCB_MAP_STATE_UNVIEWABLE:
            return "unviewable";
        default:
            return "unmapped";
    }
}

void report(const char* change, qint64 at, const QWidget* window, const QString& text) {
    std::printf("%s %lld %s %s\n", change, static_cast<long long>(at), mapState(window),
                qPrintable(text));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 2 || (arguments[0] != "motion" && arguments[0] != "still")) {
        std::fputs("usage: toast_probe <motion|still> <text> [<text>@<when>]...\n", stderr);
        return 2;
    }
    const bool still = arguments[0] == "still";
    ToastController toasts(nullptr, [still] { return still; });
    QElapsedTimer clock;
    qsizetype pending = arguments.size() - 1;
    // The window was reported hidden since the last toast.
    bool gone = false;
    // The window is unmapped after it reports itself hidden: the X server is asked once
    // the events of the hide are done.
    const auto reportHidden = [&](bool visible) {
        if (visible) {
            return;
        }
        const qint64 at = clock.elapsed();
        QTimer::singleShot(0, [&, at, text = toasts.text()] {
            report("hidden", at, toasts.window(), text);
            gone = true;
            if (pending == 0 && !toasts.isShowing()) {
                QCoreApplication::quit();
            }
        });
    };
    const auto showToast = [&](const QString& text) {
        toasts.show(text, ToastController::checkmarkSymbol, QRect());
        gone = false;
        --pending;
        report("shown", clock.elapsed(), toasts.window(), text);
    };

    clock.start();
    showToast(arguments[1]);
    QObject::connect(toasts.window()->windowHandle(), &QWindow::visibleChanged, reportHidden);
    QStringList atEnd;
    for (const QString& argument : arguments.mid(2)) {
        const QString text = argument.section(u'@', 0, -2);
        const QString when = argument.section(u'@', -1);
        if (when == "end") {
            atEnd.append(text);
        } else {
            QTimer::singleShot(when.toInt(), Qt::PreciseTimer,
                               [&showToast, text] { showToast(text); });
        }
    }
    // A toast ends when its window's opacity first drops from full, or when it was hidden.
    double opacity = toasts.window()->windowOpacity();
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QWidget* window = toasts.window();
        const bool ended = gone || (opacity >= 1.0 && window->windowOpacity() < 1.0);
        opacity = window->windowOpacity();
        if (ended && !atEnd.isEmpty()) {
            showToast(atEnd.takeFirst());
            opacity = window->windowOpacity();
        }
    });
    if (!atEnd.isEmpty()) {
        watch.start(2);
    }
    return application.exec();
}
