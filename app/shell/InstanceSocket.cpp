/*
 * Finds or makes the per-user folder that holds the app's socket and lock file, and is the client
 * end of that socket: it connects, checks that the peer runs as this user, writes one encoded
 * message and reads back one answer line. Writing and reading share one deadline and poll before
 * each call, so a stuck app cannot hold the caller past `timeout`.
 */
#include "app/shell/InstanceSocket.h"

#include "core/PrivateFolder.h"
#include "core/XdgDirectories.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace {

QString systemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

Error failure(const QString& message) {
    return Error(message, ErrorDomain::instance, InstanceSocket::kFailed);
}

// Makes `path` a folder of this user that no one else may enter, or says why it is not.
Result<void> makePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted because the folder normally remains from an earlier run; the checks below
    // decide whether it may be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return std::unexpected(failure(path + QStringLiteral(": ") + systemMessage(errno)));
    }
    struct stat status {};
    // lstat, not stat: a symbolic link is reported as a link, so S_ISDIR fails below and a link in
    // place of the folder is refused rather than followed.
    if (::lstat(native.constData(), &status) != 0) {
        return std::unexpected(failure(path + QStringLiteral(": ") + systemMessage(errno)));
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        return std::unexpected(
            failure(path + QStringLiteral(" is not a folder of this user; not used")));
    }
    // Group or other bits on an existing folder of ours are removed; a folder already at 0700 is
    // left as it is.
    if ((status.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        return std::unexpected(failure(path + QStringLiteral(": ") + systemMessage(errno)));
    }
    return {};
}

// Closes its descriptor when it goes out of scope, so every early return in `send` releases the
// socket; copying is deleted so it is closed once.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Waits for room with poll before each send; false on a timeout, a poll error or a peer that stops
// taking bytes, while EINTR and EAGAIN retry within the same deadline.
bool sendAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        pollfd ready{fd, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, int(deadline.remainingTime()));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return false;
        }
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE, and
        // MSG_DONTWAIT keeps a partial write from blocking past the deadline.
        const ssize_t sent = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done),
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        done += sent;
    }
    return true;
}

// The answer line, at most InstanceMessage::maxAnswerBytes; none on a timeout or error.
std::optional<QByteArray> readAnswer(int fd, const QDeadlineTimer& deadline) {
    QByteArray answer;
    char buffer[512];
    // Stops once a newline has arrived or maxAnswerBytes are buffered; an answer with no newline,
    // such as a peer closing mid-line, yields nothing.
    while (!answer.contains('\n') && answer.size() < InstanceMessage::maxAnswerBytes) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, int(deadline.remainingTime()));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return std::nullopt;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        answer.append(buffer, got);
    }
    const qsizetype end = answer.indexOf('\n');
    return end < 0 ? std::nullopt : std::optional(answer.left(end));
}

}  // namespace

namespace InstanceSocket {

// XDG_RUNTIME_DIR is used unless unset or empty; the length is checked before anything is created,
// so a path too long for a socket address makes no folders.
Result<QString> folder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const Result<QString> base =
        runtime.isEmpty() ? XdgDirectories::cacheHome() : Result<QString>(runtime);
    if (!base) {
        return std::unexpected(failure(base.error().message));
    }
    const QString path = *base + QStringLiteral("/brimwell");
    // The `>=` keeps one byte of sun_path for the terminating NUL, so a path that fills it exactly
    // is refused.
    if (size_t(QFile::encodeName(socketPath(path)).size()) >= sizeof(sockaddr_un::sun_path)) {
        return std::unexpected(failure(
            QStringLiteral("the app's socket cannot be made in %1: its path would be longer than "
                           "a socket address holds; set XDG_RUNTIME_DIR or XDG_CACHE_HOME to a "
                           "shorter folder")
                .arg(path)));
    }
    if (runtime.isEmpty()) {
        if (const Result<void> made = PrivateFolder::create(*base); !made) {
            return std::unexpected(failure(made.error().message));
        }
    }
    if (const Result<void> made = makePrivateFolder(path); !made) {
        return std::unexpected(made.error());
    }
    return path;
}

QString socketPath(const QString& folder) {
    return folder + QStringLiteral("/instance.socket");
}

QString lockPath(const QString& folder) {
    return folder + QStringLiteral("/instance.lock");
}

// SO_PEERCRED reports the peer's credentials; a failed call or a short result counts as a
// different user.
bool peerIsSameUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           length == sizeof credentials && credentials.uid == ::geteuid();
}

Result<void> send(const QString& folder, const InstanceMessage& message,
                  std::chrono::milliseconds timeout) {
    const QByteArray path = QFile::encodeName(socketPath(folder));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path) {
        return std::unexpected(failure(QStringLiteral("the socket path is too long")));
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) {
        return std::unexpected(failure(systemMessage(errno)));
    }
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        // ENOENT means no socket file exists and ECONNREFUSED that one is left with nobody
        // listening, as after a crash; both let the caller start the app itself.
        if (error == ENOENT || error == ECONNREFUSED) {
            return std::unexpected(Error(systemMessage(error), ErrorDomain::instance, kNoInstance));
        }
        return std::unexpected(failure(systemMessage(error)));
    }
    if (!peerIsSameUser(socket.get())) {
        return std::unexpected(
            failure(QStringLiteral("the app's socket belongs to another user; not used")));
    }
    const QDeadlineTimer deadline(timeout);
    if (!sendAll(socket.get(), message.encode(), deadline)) {
        return std::unexpected(failure(QStringLiteral("the running app did not take the request")));
    }
    ::shutdown(socket.get(), SHUT_WR);
    // The write side was shut down just before, so the app sees end of file after the message
    // while this end still reads the answer.
    const std::optional<QByteArray> answer = readAnswer(socket.get(), deadline);
    if (!answer) {
        return std::unexpected(failure(QStringLiteral("the running app did not answer")));
    }
    if (*answer != "ok") {
        // A refusal's text is what follows the first space: "x reason" gives "reason"; with no
        // space, indexOf gives -1, so the whole line is used.
        return std::unexpected(failure(QString::fromUtf8(answer->mid(answer->indexOf(' ') + 1))));
    }
    return {};
}

}  // namespace InstanceSocket
