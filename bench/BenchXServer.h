#pragma once

// A private Xvfb for a benchmark run, with xclip as the program that copies on it.
#include <poll.h>
#include <unistd.h>
#include <QByteArray>
#include <QProcess>

// Xvfb on a display number it picks itself (-displayfd), for the whole run.
class BenchXServer {
public:
    BenchXServer() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        const int writeEnd = fds[1];
        process_.setChildProcessModifier([writeEnd] { dup2(writeEnd, 3); });
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start("Xvfb", {"-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp",
                                "-noreset"});
        close(writeEnd);
        QByteArray number;
        pollfd pfd{fds[0], POLLIN, 0};
        char c = 0;
        while (process_.waitForStarted(5000) && poll(&pfd, 1, 10000) > 0 &&
               read(fds[0], &c, 1) == 1 && c != '\n') {
            number.append(c);
        }
        close(fds[0]);
        if (!number.isEmpty()) {
            display_ = ":" + number;
        }
    }
    ~BenchXServer() {
        process_.terminate();
        process_.waitForFinished(3000);
    }

    // ":N"; empty when Xvfb did not start.
    QByteArray display() const { return display_; }

    // Copies `bytes` offered as `target` with `xclip -i`; returns once xclip has taken them.
    void xclipCopy(const QByteArray& target, const QByteArray& bytes) const {
        QProcess xclip;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromLatin1(display_));
        xclip.setProcessEnvironment(environment);
        xclip.setStandardOutputFile(QProcess::nullDevice());
        xclip.setStandardErrorFile(QProcess::nullDevice());
        xclip.start("xclip", {"-selection", "clipboard", "-t", QString::fromLatin1(target), "-i"});
        xclip.waitForStarted();
        xclip.write(bytes);
        xclip.closeWriteChannel();
        xclip.waitForFinished();
    }

private:
    QProcess process_;
    QByteArray display_;
};
