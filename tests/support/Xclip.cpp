#include "support/Xclip.h"

#include <QProcess>

namespace {

void start(QProcess& xclip, const XvfbServer& server, const QStringList& arguments) {
    xclip.setProcessEnvironment(server.environment());
    xclip.start(QStringLiteral("xclip"), QStringList{"-selection", "clipboard"} + arguments);
}

}  // namespace

bool Xclip::copy(const QByteArray& target, const QByteArray& bytes) const {
    QProcess xclip;
    // xclip leaves a child behind that serves the selection and would hold our pipes.
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    start(xclip, server_,
          target.isEmpty() ? QStringList{"-i"}
                           : QStringList{"-t", QString::fromLatin1(target), "-i"});
    if (!xclip.waitForStarted(10000)) {
        return false;
    }
    xclip.write(bytes);
    xclip.closeWriteChannel();
    return xclip.waitForFinished(30000) && xclip.exitStatus() == QProcess::NormalExit &&
           xclip.exitCode() == 0;
}

Xclip::Paste Xclip::paste(const QByteArray& target) const {
    QProcess xclip;
    start(xclip, server_,
          target.isEmpty() ? QStringList{"-o"}
                           : QStringList{"-o", "-t", QString::fromLatin1(target)});
    if (!xclip.waitForFinished(30000)) {
        return {};
    }
    return {xclip.exitStatus() == QProcess::NormalExit && xclip.exitCode() == 0,
            xclip.readAllStandardOutput()};
}
