/*
 * Starts a window manager and, optionally, a tray host on a private Xvfb server, and waits until
 * they announce themselves. Tests then start the app, read its accumulated stderr trace, and query
 * or drive windows through short runs of xprop and xdotool. The destructor kills each process it
 * still owns.
 */
#include "app/shell/TrayDesktop.h"

#include "support/WaitUntil.h"

#include <QRegularExpression>

namespace {

// Bounds every wait on a helper's start, on a tool's finish and on a kill.
constexpr int kToolTimeoutMs = 30'000;

}  // namespace

// When the X server is not running, nothing else is started and running_ stays false.
TrayDesktop::TrayDesktop(Tray tray) {
    if (!server_.isRunning()) {
        return;
    }
    windowManager_ = startHelper("evilwm", {"-fn", "fixed"});
    // Without a tray, readiness means _NET_WORKAREA is listed in _NET_SUPPORTED; with one, it
    // means a window of class name panel exists.
    if (tray == Tray::None) {
        // Up once it announces what it supports, the work area among it.
        running_ = windowManager_ && waitUntil([&] {
                       return runTool("xprop", {"-root", "_NET_SUPPORTED"})
                           .value_or(QByteArray())
                           .contains("_NET_WORKAREA");
                   });
    } else {
        tray_ = startTray();
        running_ = windowManager_ && tray_ && waitUntil([&] {
                       return !search({"--classname", "panel"}).isEmpty();
                   });
    }
    // The first launch's welcome card would take the focus from what a test opens; the
    // tests of the card clear this again.
    running_ = running_ && home_.run({"--set", "hasSeenWelcome=true"}).exitStatus == 0;
}

// Kills the app, then the tray, then the window manager, skipping null pointers and processes
// already finished.
TrayDesktop::~TrayDesktop() {
    for (std::unique_ptr<QProcess>* process : {&app_, &tray_, &windowManager_}) {
        if (*process && (*process)->state() != QProcess::NotRunning) {
            (*process)->kill();
            (*process)->waitForFinished(kToolTimeoutMs);
        }
    }
}

// Output goes to the null device so nothing collects in the pipes. Returns null when the program
// did not start within the timeout.
std::unique_ptr<QProcess> TrayDesktop::startHelper(const QString& program,
                                                   const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(server_.environment());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
    return process->waitForStarted(kToolTimeoutMs) ? std::move(process) : nullptr;
}

std::unique_ptr<QProcess> TrayDesktop::startTray() {
    return startHelper("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request",
                                  "--height", "24"});
}

// Waits until the old panel window is gone before starting the new tray, since otherwise the final
// wait could be met by the old window. tray_ must not be null.
bool TrayDesktop::restartTray() {
    tray_->kill();
    tray_->waitForFinished(kToolTimeoutMs);
    const auto panelShown = [&] { return !search({"--classname", "panel"}).isEmpty(); };
    if (!waitUntil([&] { return !panelShown(); })) {
        return false;
    }
    tray_ = startTray();
    return tray_ && waitUntil(panelShown);
}

QProcessEnvironment TrayDesktop::environment() const {
    QProcessEnvironment environment = home_.environment();
    environment.insert("DISPLAY", server_.display());
    environment.insert("PASTEHOLD_LOG", "debug");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    return environment;
}

bool TrayDesktop::startApp(const QStringList& arguments) {
    return startApp(arguments, environment());
}

// Replaces any earlier app_. Success needs both the start and the "started, watching the
// clipboard" trace line within the timeout.
bool TrayDesktop::startApp(const QStringList& arguments, const QProcessEnvironment& environment) {
    app_ = std::make_unique<QProcess>();
    app_->setProcessEnvironment(environment);
    app_->start(BRIMWELL_EXECUTABLE, arguments);
    return app_->waitForStarted(kToolTimeoutMs) && waitForTrace("started, watching the clipboard");
}

// readAllStandardError drains the pipe, so each call appends to trace_ and returns everything read
// so far.
QByteArray TrayDesktop::appTrace() {
    if (app_) {
        trace_.append(app_->readAllStandardError());
    }
    return trace_;
}

bool TrayDesktop::waitForTrace(const QByteArray& text) {
    return waitUntil([&] { return appTrace().contains(text); });
}

BrimwellHome::Run TrayDesktop::runBrimwell(const QStringList& arguments) const {
    return home_.run(arguments, environment());
}

// A tool still running at the timeout is killed; that, a crash or a non-zero exit all give
// nullopt. The tool runs with the server's environment, not the home's.
std::optional<QByteArray> TrayDesktop::runTool(const QString& program,
                                               const QStringList& arguments) const {
    QProcess tool;
    tool.setProcessEnvironment(server_.environment());
    tool.start(program, arguments);
    if (!tool.waitForFinished(kToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        return std::nullopt;
    }
    return tool.readAllStandardOutput();
}

QStringList TrayDesktop::search(const QStringList& arguments) const {
    return QString::fromLatin1(
               runTool("xdotool", QStringList{"search"} + arguments).value_or(QByteArray()))
        .split('\n', Qt::SkipEmptyParts);
}

// The work area {0, 24, 1920, 1056} is written as "0, 24, 1920, 1056", as four 32-bit cardinals.
bool TrayDesktop::setWorkArea(const QRect& workArea) const {
    const QString value = QStringLiteral("%1, %2, %3, %4")
                              .arg(workArea.x())
                              .arg(workArea.y())
                              .arg(workArea.width())
                              .arg(workArea.height());
    return runTool("xprop", {"-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", value})
        .has_value();
}

bool TrayDesktop::panelVisible() const {
    return !search({"--onlyvisible", "--name", "^Brimwell history$"}).isEmpty();
}

// Reads the X=, Y=, WIDTH= and HEIGHT= lines; a key absent from the output stays 0, and a failed
// run gives an empty rect.
QRect TrayDesktop::geometry(const QString& window) const {
    const std::optional<QByteArray> shell =
        runTool("xdotool", {"getwindowgeometry", "--shell", window});
    if (!shell) {
        return {};
    }
    int values[4] = {0, 0, 0, 0};
    const char* names[4] = {"X", "Y", "WIDTH", "HEIGHT"};
    for (const QByteArray& line : shell->split('\n')) {
        for (int i = 0; i < 4; ++i) {
            if (line.startsWith(QByteArray(names[i]) + '=')) {
                values[i] = line.mid(qsizetype(qstrlen(names[i])) + 1).toInt();
            }
        }
    }
    return {values[0], values[1], values[2], values[3]};
}

// The menu is taken to be a visible brimwell-class window whose name does not start with Brimwell
// and that is taller than 64, the size limit trayIcon uses for the icon.
bool TrayDesktop::menuVisible() const {
    const QStringList named = search({"--onlyvisible", "--name", "^Brimwell"});
    for (const QString& window : search({"--onlyvisible", "--class", "brimwell"})) {
        if (!named.contains(window) && geometry(window).height() > 64) {
            return true;
        }
    }
    return false;
}

// Returns the first visible brimwell-class window with a non-zero width of at most 64 and a height
// of at most 64.
QRect TrayDesktop::trayIcon() const {
    for (const QString& window : search({"--onlyvisible", "--class", "brimwell"})) {
        const QRect box = geometry(window);
        if (box.width() > 0 && box.width() <= 64 && box.height() <= 64) {
            return box;
        }
    }
    return {};
}

bool TrayDesktop::xdotool(const QStringList& arguments) const {
    return runTool("xdotool", arguments).has_value();
}
