#pragma once

#include <gtest/gtest.h>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

// A private X server for one test suite: Xvfb on a free display number, no TCP, torn down
// with the object. Real X clients (xclip, xdotool) reach it through `display()`.
class XvfbServer {
public:
    // `extraArguments` go to Xvfb after the usual ones ("-extension X-Resource" leaves one out).
    explicit XvfbServer(const QStringList& extraArguments = {});
    ~XvfbServer();

    // Whether the server is up and accepting connections; when not, the failure says why
    // (Xvfb not installed, or not started).
    testing::AssertionResult isRunning() const;

    // ":N", for DISPLAY.
    QString display() const { return display_; }

    // Sets DISPLAY in this process's environment to this server.
    void exportDisplay() const;

    // This process's environment with DISPLAY set to this server, for the X clients a test
    // starts.
    QProcessEnvironment environment() const;

private:
    std::unique_ptr<QProcess> process_;
    QString display_;
    QString problem_;
};
