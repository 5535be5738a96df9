/*
 * Keeps a restored clip on the clipboard after the command ends by handing it to a separate copy
 * of the program. restore spawns the executable with kServeArgument in a new session, with one end
 * of a socket pair as the child's standard input and output. It sends the encoded clip and waits
 * up to kStartTimeoutMs for one line: "ok", or "error" and a reason. serve runs in that child: it
 * reads the clip, writes it to the pasteboard, confirms that it owns the clipboard, answers, then
 * drops the socket and waits until the clipboard is lost.
 */
#include "app/cli/DetachedClipboardServer.h"

#include "app/cli/ClipTransfer.h"
#include "app/paste/PasteboardWriter.h"
#include "core/FileDescriptor.h"
#include "platform/Pasteboard.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace {

constexpr QByteArrayView kReady = "ok\n";
constexpr QByteArrayView kFailed = "error ";

QString systemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads `fd` to its end, or until `deadline` (none: no deadline); false on a read error
// or when the deadline passed first.
bool readToEnd(int fd, QByteArray& bytes, const QDeadlineTimer& deadline) {
    // Each poll is given whatever remains of the deadline. A timeout, a poll error other than an
    // interruption, or a read error returns false; end of file returns true.
    char buffer[65536];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int polled =
            ::poll(&ready, 1, deadline.isForever() ? -1 : int(deadline.remainingTime()));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return false;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        bytes.append(buffer, got);
    }
}

// The starter's end of the socket may be gone; there is no one else to tell.
void report(QByteArrayView line) {
    (void)FileDescriptor::writeAll(STDOUT_FILENO, line);
}

// The server talks to `restore` only until the clipboard is taken; afterwards it holds
// nothing of its starter's open.
void detachFromStarter() {
    // The starter reads its socket to the end, and that end comes only once this process stops
    // holding the socket as standard input and output; putting /dev/null in their place closes
    // both copies and lets restore return.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
}

class SpawnSetup {
public:
    // The dup2 file actions give the child copies of the socket without close-on-exec, so they
    // survive exec while the originals do not. Standard error goes to /dev/null.
    SpawnSetup(int socket) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_adddup2(&actions_, socket, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions_, socket, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // A long-lived server must not keep its starter's folder busy.
        posix_spawn_file_actions_addchdir_np(&actions_, "/");
        // A new session detaches the server from the starter's terminal, and the listed signals
        // are reset to their default action with nothing blocked, whatever the starter had set.
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : {SIGPIPE, SIGHUP, SIGINT, SIGTERM}) {
            sigaddset(&defaults, signal);
        }
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setflags(
            &attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

}  // namespace

DetachedClipboardServer::DetachedClipboardServer(QString executablePath)
    : executablePath_(std::move(executablePath)) {}

Result<void> DetachedClipboardServer::restore(const QList<ContentBlob>& blobs) {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        return std::unexpected(Error(systemMessage(errno), ErrorDomain::system, errno));
    }
    const QByteArray program = QFile::encodeName(executablePath_);
    const QByteArray flag = kServeArgument.toUtf8();
    char* arguments[] = {const_cast<char*>(program.constData()),
                         const_cast<char*>(flag.constData()), nullptr};
    pid_t server = 0;
    int spawned = 0;
    {
        const SpawnSetup setup(sockets[1]);
        spawned = ::posix_spawn(&server, program.constData(), setup.actions(), setup.attributes(),
                                arguments, environ);
    }
    ::close(sockets[1]);
    if (spawned != 0) {
        ::close(sockets[0]);
        return std::unexpected(Error(
            QStringLiteral("cannot start %1: %2").arg(executablePath_, systemMessage(spawned)),
            ErrorDomain::system, spawned));
    }
    // Shutting down the write side marks the end of the clip, which the server reads to its end
    // before decoding. A failed send does not end restore here; the server's answer decides.
    const bool sent = FileDescriptor::sendAll(sockets[0], ClipTransfer::encode(blobs));
    ::shutdown(sockets[0], SHUT_WR);
    QByteArray answer;
    const bool answered = readToEnd(sockets[0], answer, QDeadlineTimer(kStartTimeoutMs));
    ::close(sockets[0]);
    // An exact "ok" line wins even when the read stopped at the deadline, since the server had
    // already taken the clipboard.
    if (answer == kReady) {
        return {};
    }
    if (!answered) {
        // A server that does not answer in time is of no use; it is ours to stop.
        ::kill(server, SIGKILL);
        return std::unexpected(Error(QStringLiteral("the clipboard server did not answer")));
    }
    if (answer.startsWith(kFailed)) {
        return std::unexpected(Error(QString::fromUtf8(answer.mid(kFailed.size()).trimmed())));
    }
    // When there is no answer to read, a failed send means the clip never arrived; otherwise the
    // server exited before answering.
    return std::unexpected(Error(sent ? QStringLiteral("the clipboard server ended early")
                                      : QStringLiteral("the clipboard server took no clip")));
}

int DetachedClipboardServer::serve(
    const std::function<Result<std::unique_ptr<Pasteboard>>()>& connect,
    const std::function<bool()>& ownsClipboard, const std::function<void()>& waitUntilLost) {
    QByteArray payload;
    const std::optional<QList<ContentBlob>> blobs =
        readToEnd(STDIN_FILENO, payload, QDeadlineTimer(QDeadlineTimer::Forever))
            ? ClipTransfer::decode(payload)
            : std::nullopt;
    if (!blobs) {
        report(kFailed.toByteArray() + "the clip did not arrive whole\n");
        return 1;
    }
    const Result<std::unique_ptr<Pasteboard>> pasteboard = connect();
    if (!pasteboard) {
        // Newlines in the connection error become spaces, so the answer stays one line.
        report(kFailed.toByteArray() + pasteboard.error().message.toUtf8().replace('\n', ' ') +
               '\n');
        return 1;
    }
    PasteboardWriter::write(*blobs, **pasteboard);
    // The write reports nothing; "ok" promises that the clip is on the clipboard now.
    if (!ownsClipboard()) {
        report(kFailed.toByteArray() + "the clipboard could not be taken\n");
        return 1;
    }
    // The answer goes out before detaching, because detaching closes the channel it travels on.
    // The process then lives on until another owner takes the clipboard.
    report(kReady);
    detachFromStarter();
    waitUntilLost();
    return 0;
}
