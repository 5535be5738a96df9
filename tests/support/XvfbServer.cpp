/*
 * Starts Xvfb with -displayfd, so the server writes the display number it chose to a pipe, and
 * reads that number to form the display name. An empty display name means the server is not
 * running, and problem_ then says why. isRunning turns this into a test assertion.
 */
#include "support/XvfbServer.h"

#include "support/PeerProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <QProcess>
#include <QThread>
#include <csignal>

XvfbServer::XvfbServer(const QStringList& extraArguments) : process_(std::make_unique<QProcess>()) {
    if (auto installed = PeerProgram::isInstalled(QStringLiteral("Xvfb")); !installed) {
        problem_ = QString::fromStdString(installed.message());
        return;
    }
    problem_ = QStringLiteral("Xvfb did not start or did not report its display");
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const int writeEnd = fds[1];
    process_->setChildProcessModifier([writeEnd] {
        // Keep the write end open in the child at a known number for -displayfd, and let
        // the server die with a test process that crashes.
        dup2(writeEnd, 3);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    process_->start("Xvfb", QStringList{"-displayfd", "3", "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp", "-noreset"} +
                                extraArguments);
    // Closing the parent's write end leaves the child's copy as the only one, so the reader sees
    // end of file if Xvfb exits without writing.
    close(writeEnd);
    if (!process_->waitForStarted(5000)) {
        close(fds[0]);
        return;
    }
    QByteArray number;
    pollfd pfd{fds[0], POLLIN, 0};
    // Reads one byte at a time up to the newline, giving up after 10 seconds without data; for
    // example, "99\n" gives the display ":99".
    while (poll(&pfd, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number.append(c);
    }
    close(fds[0]);
    if (!number.isEmpty()) {
        display_ = ":" + QString::fromLatin1(number);
    }
}

XvfbServer::~XvfbServer() {
    // Terminated first, and killed only after three seconds.
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(3000)) {
            process_->kill();
            process_->waitForFinished(1000);
        }
    }
}

testing::AssertionResult XvfbServer::isRunning() const {
    if (!display_.isEmpty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << problem_.toStdString();
}

void XvfbServer::exportDisplay() const {
    // Sets DISPLAY for this whole process, so children started afterwards inherit it.
    qputenv("DISPLAY", display_.toLocal8Bit());
}

QProcessEnvironment XvfbServer::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    return environment;
}
