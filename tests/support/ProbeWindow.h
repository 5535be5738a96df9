#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// The probe window of the tests (a Qt text field holding the focus, which prints
// "key <sequence>" for each key pressed with a modifier and "text <contents>" whenever its text
// changes) started under `appId` in `environment`, which chooses its display and Qt platform.
// Killed with the object.
class ProbeWindow {
public:
    ProbeWindow(const QProcessEnvironment& environment, const QString& appId);
    ~ProbeWindow();

    ProbeWindow(const ProbeWindow&) = delete;
    ProbeWindow& operator=(const ProbeWindow&) = delete;

    // Waits until the window has printed `line`.
    bool waitForLine(const QByteArray& line);
    // Everything it printed so far.
    QByteArray output() const { return output_; }

private:
    QProcess process_;
    QByteArray output_;
};
