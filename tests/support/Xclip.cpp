/*
 * Runs xclip against the test X server's CLIPBOARD, one process per operation. copy and paste
 * first check that xclip is installed. copy waits for xclip to exit after handing the selection to
 * its background child. copyInForeground returns the still-running process, so the caller decides
 * how long it serves.
 */
#include "support/Xclip.h"

#include "support/PeerProgram.h"

#include <QProcess>

namespace {

void start(QProcess& xclip, const XvfbServer& server, const QStringList& arguments) {
    xclip.setProcessEnvironment(server.environment());
    // Every call names CLIPBOARD, since xclip otherwise uses the PRIMARY selection.
    xclip.start(QStringLiteral("xclip"), QStringList{"-selection", "clipboard"} + arguments);
}

}  // namespace

testing::AssertionResult Xclip::copy(const QByteArray& target, const QByteArray& bytes) const {
    if (auto installed = PeerProgram::isInstalled(QStringLiteral("xclip")); !installed) {
        return installed;
    }
    QProcess xclip;
    // xclip leaves a child behind that serves the selection and would hold our pipes.
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    // With no target xclip offers its default; otherwise -t names it, for example "-t image/png
    // -i".
    start(xclip, server_,
          target.isEmpty() ? QStringList{"-i"}
                           : QStringList{"-t", QString::fromLatin1(target), "-i"});
    if (!xclip.waitForStarted(10000)) {
        return testing::AssertionFailure() << "xclip did not start";
    }
    xclip.write(bytes);
    xclip.closeWriteChannel();
    // Success needs a normal exit with code zero within 30 seconds, after the write channel was
    // closed so xclip saw the end of its input.
    if (xclip.waitForFinished(30000) && xclip.exitStatus() == QProcess::NormalExit &&
        xclip.exitCode() == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "xclip did not take the clipboard";
}

std::unique_ptr<QProcess> Xclip::copyInForeground(const QByteArray& bytes) const {
    auto xclip = std::make_unique<QProcess>();
    xclip->setStandardOutputFile(QProcess::nullDevice());
    xclip->setStandardErrorFile(QProcess::nullDevice());
    start(*xclip, server_, {"-quiet", "-i"});
    if (!xclip->waitForStarted(10000)) {
        ADD_FAILURE() << "xclip did not start";
        return nullptr;
    }
    xclip->write(bytes);
    xclip->closeWriteChannel();
    return xclip;
}

Xclip::Paste Xclip::paste(const QByteArray& target) const {
    if (auto installed = PeerProgram::isInstalled(QStringLiteral("xclip")); !installed) {
        ADD_FAILURE() << installed.message();
        return {};
    }
    QProcess xclip;
    start(xclip, server_,
          target.isEmpty() ? QStringList{"-o"}
                           : QStringList{"-o", "-t", QString::fromLatin1(target)});
    // A paste still running after 30 seconds gives a failed, empty Paste.
    if (!xclip.waitForFinished(30000)) {
        return {};
    }
    return {xclip.exitStatus() == QProcess::NormalExit && xclip.exitCode() == 0,
            xclip.readAllStandardOutput()};
}
