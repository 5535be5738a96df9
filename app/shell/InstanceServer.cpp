/*
 * Makes one app the single instance and serves its socket. claim takes a non-blocking exclusive
 * flock on the lock file; after a true result, listen replaces any stale socket file and accepts
 * connections. Each connection gets a buffer in incoming_, keyed by its socket. readFrom collects
 * a header, then exactly the announced payload, and passes the message to handler_. answer writes
 * one line and drops the buffer, and a socket's destruction also removes its entry.
 */
#include "app/shell/InstanceServer.h"

#include "app/shell/InstanceSocket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <cstring>

InstanceServer::InstanceServer(QString folder, CaptureCap captureCap, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), captureCap_(std::move(captureCap)) {}

InstanceServer::~InstanceServer() {
    if (server_ != nullptr) {
        server_->close();
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

Result<bool> InstanceServer::claim() {
    const QByteArray lockPath = QFile::encodeName(InstanceSocket::lockPath(folder_));
    // The lock is held for as long as lockFd_ stays open, until the destructor closes it;
    // O_NOFOLLOW refuses a symlink at the lock path.
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) {
        return std::unexpected(Error(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(lockFd_);
        lockFd_ = -1;
        // Another process holds the lock, so an app already runs: the result is false, not an
        // error.
        if (error == EWOULDBLOCK) {
            return false;
        }
        return std::unexpected(Error(QString::fromLocal8Bit(std::strerror(error))));
    }
    return true;
}

Result<void> InstanceServer::listen() {
    // Holding the lock, any socket file left here is a crashed app's.
    const QString path = InstanceSocket::socketPath(folder_);
    ::unlink(QFile::encodeName(path).constData());
    server_ = new QLocalServer(this);
    // The socket file is limited to the current user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        return std::unexpected(Error(server_->errorString()));
    }
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::accept);
    return {};
}

void InstanceServer::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Past maxConnections open requests, or from another user, a connection is aborted
        // unanswered.
        if (incoming_.size() >= maxConnections ||
            !InstanceSocket::peerIsSameUser(int(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        incoming_.emplace(socket, Incoming{});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { incoming_.erase(socket); });
        // The timer's context is the socket, so it does not fire once the socket is gone.
        QTimer::singleShot(readTimeout, socket, [socket] { socket->abort(); });
        // Bytes may already have arrived before readyRead was connected, so they are read once
        // right away.
        readFrom(socket);
    }
}

void InstanceServer::readFrom(QLocalSocket* socket) {
    const auto found = incoming_.find(socket);
    // An answered socket has no entry, so bytes it sends afterwards are ignored.
    if (found == incoming_.end()) {
        return;
    }
    Incoming& incoming = found->second;
    incoming.bytes.append(socket->readAll());
    if (!incoming.header && incoming.bytes.size() >= InstanceMessage::headerBytes) {
        // The cap is read for each request, so a changed cap applies to the next one; a 10 MiB cap
        // admits 11 MiB.
        const int64_t most = InstanceMessage::maxPayloadBytes(captureCap_());
        incoming.header =
            InstanceMessage::parseHeader(incoming.bytes.left(InstanceMessage::headerBytes), most);
        if (!incoming.header) {
            answer(socket,
                   std::unexpected(Error(
                       QStringLiteral("not a Brimwell request of at most %1 bytes").arg(most))));
            return;
        }
        incoming.bytes.remove(0, InstanceMessage::headerBytes);
    }
    // The header or part of the payload is still missing; wait for the next readyRead.
    if (!incoming.header || incoming.bytes.size() < incoming.header->second) {
        return;
    }
    // Bytes beyond the announced length reject the whole request.
    if (incoming.bytes.size() > incoming.header->second) {
        answer(socket, std::unexpected(Error(QStringLiteral("not a Brimwell request"))));
        return;
    }
    const InstanceMessage message{incoming.header->first, std::move(incoming.bytes)};
    answer(socket, handler_ ? handler_(message)
                            : std::unexpected(Error(QStringLiteral("the app is starting"))));
}

void InstanceServer::answer(QLocalSocket* socket, const Result<void>& result) {
    // Erasing first makes any later readFrom on this socket return early.
    incoming_.erase(socket);
    const QByteArray line = result ? QByteArray("ok\n")
                                   : "error " +
                                         result.error().message.simplified().toUtf8().left(
                                             InstanceMessage::maxAnswerBytes - 8) +
                                         '\n';
    socket->write(line);
    socket->disconnectFromServer();
}
