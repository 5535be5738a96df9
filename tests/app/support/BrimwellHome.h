#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private home folder for runs of the real `brimwell` executable: HOME,
// XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR (so that no other running app is
// reached) point into a temporary folder that goes with the object, and the diagnostic
// variables are unset.
class BrimwellHome {
public:
    struct Run {
        QByteArray standardOutput;
        QByteArray standardError;
        int exitStatus = -1;
        bool finished = false;
    };

    BrimwellHome();

    QString root() const { return dir_.path(); }
    QString configHome() const { return dir_.path() + "/config"; }
    QString dataHome() const { return dir_.path() + "/data"; }
    QString settingsFolder() const { return configHome() + "/Brimwell"; }
    QString settingsFile() const { return settingsFolder() + "/settings.json"; }
    QString historyFolder() const { return dataHome() + "/Brimwell"; }
    QString historyFile() const { return historyFolder() + "/history.sqlite"; }
    QString runtimeDir() const { return dir_.path() + "/run"; }

    QProcessEnvironment environment() const;

    // Runs brimwell with `arguments` and waits (up to a minute) for it to end.
    Run run(const QStringList& arguments) const;
    Run run(const QStringList& arguments, const QProcessEnvironment& environment) const;

private:
    QTemporaryDir dir_;
};
