/*
 * Runs the AT-SPI accessibility bus launcher on a private session bus and reads what a screen
 * reader would see through a Python helper script. The constructor starts the launcher and waits
 * until it owns org.a11y.Bus, recording any failure in failure_ for isRunning to report. tree and
 * focus each run the script once and wait for it to finish. watch keeps one script process
 * running, and its output piles up in watchedOutput_ until watched parses it. The script writes
 * one JSON object per line.
 */
#include "app/accessibility/AtSpiSession.h"

#include "support/PrivateSessionBus.h"
#include "support/WaitUntil.h"

#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Limits starting the launcher, each script run, and each wait for a process to stop.
constexpr int kToolTimeoutMs = 60'000;
// Debian's place for the launcher (package at-spi2-core).
const QString kLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
// The system's Python, which has the GObject bindings (python3-gi, gir1.2-atspi-2.0).
const QString kPython = QStringLiteral("/usr/bin/python3");

// Lines that are not JSON, or that have no role, are skipped. This covers the watcher's ready
// line, a line cut off by a partial read, and the empty piece after the final newline.
QList<AccessibleObject> parse(const QByteArray& lines) {
    QList<AccessibleObject> objects;
    for (const QByteArray& line : lines.split('\n')) {
        const QJsonObject json = QJsonDocument::fromJson(line).object();
        if (!json.contains(QStringLiteral("role"))) {
            continue;
        }
        AccessibleObject object;
        object.depth = json.value(QStringLiteral("depth")).toInt();
        object.role = json.value(QStringLiteral("role")).toString();
        object.name = json.value(QStringLiteral("name")).toString();
        object.description = json.value(QStringLiteral("description")).toString();
        object.event = json.value(QStringLiteral("event")).toString();
        for (const QJsonValue& state : json.value(QStringLiteral("states")).toArray()) {
            object.states.append(state.toString());
        }
        objects.append(object);
    }
    return objects;
}

}  // namespace

AtSpiSession::AtSpiSession(PrivateSessionBus& bus, const QProcessEnvironment& environment)
    : environment_(environment), busAddress_(bus.address()) {
    // No launcher is started, and isRunning then reports the bus's own failure.
    if (!bus.isRunning()) {
        failure_ = QStringLiteral("no session bus: ") + bus.failure();
        return;
    }
    launcher_ = std::make_unique<QProcess>();
    launcher_->setProcessEnvironment(clientEnvironment());
    // Output goes to the null device, so the launcher never blocks on an unread pipe.
    launcher_->setStandardOutputFile(QProcess::nullDevice());
    launcher_->setStandardErrorFile(QProcess::nullDevice());
    launcher_->start(kLauncher, {QStringLiteral("--launch-immediately")});
    if (!launcher_->waitForStarted(kToolTimeoutMs)) {
        failure_ = kLauncher + QStringLiteral(" did not start: ") + launcher_->errorString();
        return;
    }
    const QDBusConnection connection = bus.connect(QStringLiteral("atspi-session"));
    // Polls the session bus until the launcher has taken the accessibility bus's name.
    if (!waitUntil([&] {
            return connection.interface()
                ->isServiceRegistered(QStringLiteral("org.a11y.Bus"))
                .value();
        })) {
        failure_ = QStringLiteral("the launcher never took org.a11y.Bus");
    }
}

AtSpiSession::~AtSpiSession() {
    // Stops the watcher before the launcher. Each process is asked to terminate first and is
    // killed only after the timeout.
    for (std::unique_ptr<QProcess>* process : {&watcher_, &launcher_}) {
        if (*process && (*process)->state() != QProcess::NotRunning) {
            (*process)->terminate();
            if (!(*process)->waitForFinished(kToolTimeoutMs)) {
                (*process)->kill();
                (*process)->waitForFinished();
            }
        }
    }
}

testing::AssertionResult AtSpiSession::isRunning() const {
    if (!failure_.isEmpty()) {
        return testing::AssertionFailure() << failure_.toStdString();
    }
    return testing::AssertionSuccess();
}

QProcessEnvironment AtSpiSession::appEnvironment(const QProcessEnvironment& environment) const {
    QProcessEnvironment result = environment;
    result.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    // Makes Qt's accessibility bridge start without first asking whether a screen reader is
    // enabled.
    result.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return result;
}

// The script needs only the bus address, not Qt's accessibility variable.
QProcessEnvironment AtSpiSession::clientEnvironment() const {
    QProcessEnvironment result = environment_;
    result.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    return result;
}

QString AtSpiSession::script() {
    // Locates the script next to this source file, using a path fixed when the file is compiled.
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/atspi_tree.py");
}

QList<AccessibleObject> AtSpiSession::tree(const QString& application) const {
    QProcess client;
    client.setProcessEnvironment(clientEnvironment());
    client.start(kPython, {script(), QStringLiteral("tree"), application});
    // A script that times out is killed, and the result is empty, the same as for an application
    // not yet on the bus.
    if (!client.waitForFinished(kToolTimeoutMs)) {
        client.kill();
        client.waitForFinished();
        return {};
    }
    return parse(client.readAllStandardOutput());
}

bool AtSpiSession::focus(const QString& application, const QString& role,
                         const QString& name) const {
    QProcess client;
    client.setProcessEnvironment(clientEnvironment());
    client.start(kPython, {script(), QStringLiteral("focus"), application, role, name});
    if (!client.waitForFinished(kToolTimeoutMs)) {
        client.kill();
        client.waitForFinished();
        return false;
    }
    // A crash, a timeout or a nonzero exit code all count as false.
    return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

bool AtSpiSession::watch(const QString& application) {
    // Replacing watcher_ destroys any earlier watcher process object.
    watcher_ = std::make_unique<QProcess>();
    watcher_->setProcessEnvironment(clientEnvironment());
    watcher_->start(kPython, {script(), QStringLiteral("watch"), application});
    watchedOutput_.clear();
    // Reads output while waiting, so the ready line and any events printed before it stay in
    // watchedOutput_.
    return watcher_->waitForStarted(kToolTimeoutMs) && waitUntil([&] {
               watchedOutput_.append(watcher_->readAllStandardOutput());
               return watchedOutput_.contains("\"ready\": true");
           });
}

QList<AccessibleObject> AtSpiSession::watched() {
    if (watcher_) {
        // Earlier output is kept, so each call parses again everything reported since watch.
        watchedOutput_.append(watcher_->readAllStandardOutput());
    }
    return parse(watchedOutput_);
}
