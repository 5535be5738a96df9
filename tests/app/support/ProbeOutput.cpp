/*
 * Runs a helper program to its end and returns its standard output split into lines.
 * probeOutputOnXvfb first starts a private X server and passes that server's environment on to
 * probeOutput.
 */
#include "app/support/ProbeOutput.h"

#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <QProcess>

QStringList probeOutput(const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& environment) {
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(program, arguments);
    if (!probe.waitForFinished(120'000) || probe.exitCode() != 0) {
        ADD_FAILURE() << "the probe failed: " << probe.readAllStandardError().toStdString();
        return {};
    }
    // SkipEmptyParts drops blank lines and the empty piece after a trailing newline, so "a\nb\n"
    // gives two lines.
    return QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QStringList probeOutputOnXvfb(const QString& program, const QStringList& arguments) {
    XvfbServer server;
    if (!server.isRunning()) {
        ADD_FAILURE() << server.isRunning().message();
        return {};
    }
    QProcessEnvironment environment = server.environment();
    // Selects the xcb platform plugin, so that the probe draws on the X server named in
    // server.environment().
    environment.insert("QT_QPA_PLATFORM", "xcb");
    return probeOutput(program, arguments, environment);
}
