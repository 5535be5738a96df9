/*
 * Runs wl-copy and wl-paste as child processes in the compositor's client environment, one process
 * per call, and turns their exit status and output into results.
 */
#include "support/WlClipboard.h"

#include <QProcess>

bool WlClipboard::copy(const QByteArray& bytes, const QString& mimeType,
                       const QStringList& options) const {
    QProcess copy;
    copy.setProcessEnvironment(server_.environment());
    // wl-copy leaves a process behind to serve the selection; sending output to the null device
    // keeps that process from holding this pipe.
    copy.setStandardOutputFile(QProcess::nullDevice());
    QStringList arguments = options;
    if (!mimeType.isEmpty()) {
        arguments << QStringLiteral("--type") << mimeType;
    }
    copy.start(QStringLiteral("wl-copy"), arguments);
    if (!copy.waitForStarted(10000)) {
        return false;
    }
    copy.write(bytes);
    copy.closeWriteChannel();
    // Closing input lets wl-copy see the end of the bytes. Success needs a normal exit with code
    // zero within 30 seconds.
    return copy.waitForFinished(30000) && copy.exitStatus() == QProcess::NormalExit &&
           copy.exitCode() == 0;
}

WlClipboard::Paste WlClipboard::paste(const QString& mimeType) const {
    QProcess paste;
    paste.setProcessEnvironment(server_.environment());
    QStringList arguments{QStringLiteral("--no-newline")};
    if (!mimeType.isEmpty()) {
        arguments << QStringLiteral("--type") << mimeType;
    }
    paste.start(QStringLiteral("wl-paste"), arguments);
    Paste result;
    // A wl-paste that did not start or did not finish is killed, and an empty, failed Paste is
    // returned.
    if (!paste.waitForStarted(10000) || !paste.waitForFinished(30000)) {
        paste.kill();
        paste.waitForFinished(1000);
        return result;
    }
    result.bytes = paste.readAllStandardOutput();
    result.succeeded = paste.exitStatus() == QProcess::NormalExit && paste.exitCode() == 0;
    return result;
}

QStringList WlClipboard::types() const {
    QProcess paste;
    paste.setProcessEnvironment(server_.environment());
    paste.start(QStringLiteral("wl-paste"), {QStringLiteral("--list-types")});
    if (!paste.waitForFinished(30000)) {
        return {};
    }
    return QString::fromUtf8(paste.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}
