#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The lines a probe program prints when it runs to its end in `environment`. A probe that
// cannot start, exits with a failure or outlasts two minutes adds a test failure, with what
// it wrote to standard error, and gives no lines.
QStringList probeOutput(const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& environment);

// The same, the probe run on an X server of its own.
QStringList probeOutputOnXvfb(const QString& program, const QStringList& arguments);
