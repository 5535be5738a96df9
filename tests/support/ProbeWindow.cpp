/*
 * Starts the probe window as a child process and gathers its standard output, so a test can wait
 * for one exact line.
 */
#include "support/ProbeWindow.h"

#include "support/WaitUntil.h"

ProbeWindow::ProbeWindow(const QProcessEnvironment& environment, const QString& appId) {
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(BRIMWELL_PROBE_WINDOW, {appId});
}

ProbeWindow::~ProbeWindow() {
    process_.kill();
    process_.waitForFinished();
}

bool ProbeWindow::waitForLine(const QByteArray& line) {
    return waitUntil([&] {
        process_.waitForReadyRead(10);
        output_ += process_.readAllStandardOutput();
        // The match is on a whole split line, not a prefix: output "text abc" does not satisfy a
        // wait for "text ab".
        return output_.split('\n').contains(line);
    });
}
