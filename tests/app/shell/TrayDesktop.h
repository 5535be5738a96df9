#pragma once

#include "app/support/BrimwellHome.h"
#include "support/XvfbServer.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// A desktop for the app under test: a private Xvfb with a window manager (evilwm) and a
// tray host (trayer) at its top right, or no tray at all, and the real `brimwell` started
// in it against a private home that has seen the first launch's welcome. Everything it
// started is stopped with it.
class TrayDesktop {
public:
    enum class Tray { Trayer, None };

    explicit TrayDesktop(Tray tray = Tray::Trayer);
    ~TrayDesktop();

    // Xvfb, the window manager and the tray host are up.
    bool isRunning() const { return running_; }
    const XvfbServer& server() const { return server_; }
    BrimwellHome& home() { return home_; }

    // Stops the tray host and starts it again, as a desktop's panel that restarts; true once
    // the new one is up.
    bool restartTray();

    // The home's environment on this display, with the trace on.
    QProcessEnvironment environment() const;

    // Starts the app with `arguments` and waits until it has finished launching (its
    // "started" trace line); false when it did not.
    bool startApp(const QStringList& arguments = {});
    bool startApp(const QStringList& arguments, const QProcessEnvironment& environment);
    QProcess& app() { return *app_; }
    // What the app has traced so far.
    QByteArray appTrace();
    // Waits until the app's trace holds `text`.
    bool waitForTrace(const QByteArray& text);

    // Runs another `brimwell` with `arguments` to its end.
    BrimwellHome::Run runBrimwell(const QStringList& arguments) const;

    // The ids of the windows `xdotool search` finds with `arguments`.
    QStringList search(const QStringList& arguments) const;
    // Whether the app's panel window is on screen.
    bool panelVisible() const;
    // Whether the tray icon's menu is open.
    bool menuVisible() const;
    // The tray icon's geometry; empty while it is not embedded.
    QRect trayIcon() const;
    QRect geometry(const QString& window) const;
    // Runs xdotool with `arguments`; true when it succeeded.
    bool xdotool(const QStringList& arguments) const;
    // Announces `workArea` as the root window's _NET_WORKAREA, as a window manager does for
    // the desktop's own panels; true when it was set.
    bool setWorkArea(const QRect& workArea) const;

private:
    std::unique_ptr<QProcess> startHelper(const QString& program, const QStringList& arguments);
    // Runs `program` on the display to its end; its standard output, or none when it failed.
    std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments) const;
    std::unique_ptr<QProcess> startTray();

    XvfbServer server_;
    BrimwellHome home_;
    std::unique_ptr<QProcess> windowManager_;
    std::unique_ptr<QProcess> tray_;
    std::unique_ptr<QProcess> app_;
    QByteArray trace_;
    bool running_ = false;
};
