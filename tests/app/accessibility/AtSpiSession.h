#pragma once

#include "app/accessibility/AccessibleObject.h"

#include <gtest/gtest.h>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <memory>

class PrivateSessionBus;

// AT-SPI on a private session bus, as a desktop with a screen reader has it: the
// accessibility bus launcher (with its bus and registry) on `bus`, and the client side read
// through atspi_tree.py with the system's Python. Everything it started stops with it.
class AtSpiSession {
public:
    // `environment` is that of the desktop the applications run on (DISPLAY).
    AtSpiSession(PrivateSessionBus& bus, const QProcessEnvironment& environment);
    ~AtSpiSession();

    // The launcher owns the accessibility bus's name on the session bus.
    testing::AssertionResult isRunning() const;

    // `environment` with the session bus and Qt's accessibility bridge on, for the app.
    QProcessEnvironment appEnvironment(const QProcessEnvironment& environment) const;

    // Every object of the application named `application`, in the tree's order; empty when
    // the application is not on the bus (yet).
    QList<AccessibleObject> tree(const QString& application) const;
    // Gives the keyboard focus to the first showing object of `application` with `role` and
    // `name`, as a screen reader's user moves it; false when there is none.
    bool focus(const QString& application, const QString& role, const QString& name) const;

    // Starts reporting the objects of `application` that start showing or take the focus;
    // true once the listener is registered.
    bool watch(const QString& application);
    // What has been reported since `watch`.
    QList<AccessibleObject> watched();

private:
    QProcessEnvironment clientEnvironment() const;
    static QString script();

    QProcessEnvironment environment_;
    QString busAddress_;
    std::unique_ptr<QProcess> launcher_;
    std::unique_ptr<QProcess> watcher_;
    QByteArray watchedOutput_;
    QString failure_;
};
