/*
 * Runs a private kwin_wayland in a temporary folder and reports whether it came up. The
 * constructor makes the folders, writes one desktop entry per grant through writeGrants, builds a
 * cleared environment and hands it to start, then polls the Wayland socket. Any failed step
 * returns early with an explanation in failure_ and socket_ left empty, so isRunning stays false.
 * The destructor stops the process whether or not it came up, and environment() points clients at
 * socket_.
 */
#include "support/KWinServer.h"

#include "support/UnixSocket.h"
#include "support/WaitUntil.h"

#include <elf.h>
#include <link.h>
#include <sys/prctl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <csignal>

namespace {

const QString kSocketName = QStringLiteral("wayland-kwin");

// The dynamic loader this process was started by: the interpreter its program names.
QString dynamicLoader() {
    QString path;
    // The callback gets the loaded objects in order, the program first. It sets the result from
    // that object's PT_INTERP segment, which holds the loader's path; the segment's address is its
    // p_vaddr shifted by the load bias dlpi_addr. The result stays empty when the program names no
    // interpreter.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_INTERP) {
                    *static_cast<QString*>(data) = QFile::decodeName(reinterpret_cast<const char*>(
                        info->dlpi_addr + info->dlpi_phdr[i].p_vaddr));
                }
            }
            return 1;  // the first object is the program itself
        },
        &path);
    return path;
}

// Whether `path` can stand unquoted as a desktop entry's program.
bool isPlainPath(const QString& path) {
    // Anchored at both ends: a leading slash, then only letters, digits and _ . / + -.
    // "/usr/bin/kwin_wayland" matches; "/opt/my app/bin" fails on the space, and an empty string
    // fails for lack of the slash.
    static const QRegularExpression plain(QStringLiteral("^/[A-Za-z0-9_./+-]+$"));
    return plain.match(path).hasMatch();
}

}  // namespace

KWinServer::KWinServer(const QList<Grant>& grants, const QString& sessionBus)
    : process_(std::make_unique<QProcess>()) {
    const QString kwin = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
    if (kwin.isEmpty()) {
        failure_ = QStringLiteral(
            "kwin_wayland is not installed (Debian package kwin-wayland, see "
            "scripts/install-deps)");
        return;
    }
    const QString runtime = folder_.filePath(QStringLiteral("run"));
    // The XDG base directory rules require XDG_RUNTIME_DIR to be reachable by its owner alone,
    // hence permissions 0700; the && chain below stops making folders after the first failure.
    bool folders = folder_.isValid() && QDir().mkpath(runtime) &&
                   QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
    for (const char* name : {"data/applications", "config", "cache", "home"}) {
        folders = folders && QDir().mkpath(folder_.filePath(QString::fromLatin1(name)));
    }
    if (!folders || !writeGrants(grants)) {
        failure_ = QStringLiteral(
            "cannot make KWin's private folders, or a granted program's path is not plain");
        return;
    }

    // Drops whatever would tie KWin to the host session: its Wayland and X displays, its session
    // bus and a forced Qt platform.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"WAYLAND_DISPLAY", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    // With a bus, KWin gets the test's private one; without one it gets no bus address, and start
    // turns global shortcuts off.
    if (!sessionBus.isEmpty()) {
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus);
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder_.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder_.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("HOME"), folder_.filePath(QStringLiteral("home")));
    // Software painting: no GPU is needed, and none is spent on a loaded machine.
    environment.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q"));
    // KWin's own platform plugin checks the program's name, which is the loader's when the
    // loader runs it (see `start`).
    environment.insert(QStringLiteral("KWIN_FORCE_OWN_QPA"), QStringLiteral("1"));
    if (!start(kwin, environment, !sessionBus.isEmpty())) {
        return;
    }
    const QString socket = runtime + '/' + kSocketName;
    // Polls for up to 120 seconds; an exited process also ends the wait, so its state is checked
    // again below to tell the two outcomes apart.
    const bool up = waitUntil(
        [&] { return acceptsConnections(socket) || process_->state() == QProcess::NotRunning; },
        std::chrono::seconds(120));
    if (!up || process_->state() == QProcess::NotRunning) {
        // readAll holds both channels because start merges them; right(2000) keeps the last 2000
        // characters.
        failure_ = QStringLiteral("kwin_wayland did not start: ") +
                   QString::fromLocal8Bit(process_->readAll()).right(2000);
        return;
    }
    socket_ = socket;
}

KWinServer::~KWinServer() {
    // A process that never started or has already exited is skipped; otherwise SIGTERM with 10
    // seconds' grace, then SIGKILL and a one-second wait.
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(1000);
        }
    }
}

bool KWinServer::writeGrants(const QList<Grant>& grants) {
    for (qsizetype i = 0; i < grants.size(); ++i) {
        // KWin matches the entry's program, made canonical, with the client's executable.
        const QString executable = QFileInfo(grants[i].executable).canonicalFilePath();
        if (!isPlainPath(executable)) {
            return false;
        }
        // One file per grant, numbered by index: grant 0 for "/usr/bin/x" with interfaces a and b
        // gives file 0 with Exec=/usr/bin/x and X-KDE-Wayland-Interfaces=a,b.
        QFile entry(folder_.filePath(
            QStringLiteral("data/applications/brimwell-test-grant-%1.desktop").arg(i)));
        if (!entry.open(QIODevice::WriteOnly)) {
            return false;
        }
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Granted %1\nExec=%2\n"
                                   "X-KDE-Wayland-Interfaces=%3\n")
                        .arg(i)
                        .arg(executable, grants[i].interfaces.join(','))
                        .toUtf8());
    }
    return true;
}

bool KWinServer::start(const QString& kwin, const QProcessEnvironment& environment,
                       bool shortcuts) {
    QStringList arguments{QStringLiteral("--virtual"),
                          QStringLiteral("--no-lockscreen"),
                          QStringLiteral("--no-kactivities"),
                          QStringLiteral("--socket"),
                          kSocketName,
                          QStringLiteral("--width"),
                          QStringLiteral("1280"),
                          QStringLiteral("--height"),
                          QStringLiteral("1024")};
    if (!shortcuts) {
        arguments.append(QStringLiteral("--no-global-shortcuts"));
    }
    process_->setProcessEnvironment(environment);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setWorkingDirectory(folder_.path());
    // Runs in the child before exec; the kernel then sends it SIGTERM when its parent dies, so a
    // crashed test leaves no compositor behind. It stays set for the retry below.
    process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_->start(kwin, arguments);
    if (process_->waitForStarted(30000)) {
        return true;
    }
    // kwin_wayland carries a file capability (to raise its own limits); where the capability
    // bounding set lacks it, as in many containers, the kernel refuses to run the file, and
    // the dynamic loader runs it without the capability.
    const QString loader = dynamicLoader();
    if (!loader.isEmpty()) {
        // The loader takes the program's path as its first argument, then kwin's own; the same
        // environment, channels and folder apply.
        process_->start(loader, QStringList{kwin} + arguments);
        if (process_->waitForStarted(30000)) {
            return true;
        }
    }
    failure_ = QStringLiteral("cannot start %1: %2").arg(kwin, process_->errorString());
    return false;
}

QProcessEnvironment KWinServer::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    // Matches the runtime folder the constructor made; socket_ is an absolute path, and it is
    // empty when KWin did not start.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket_);
    return environment;
}
