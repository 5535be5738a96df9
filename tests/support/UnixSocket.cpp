/*
 * Probes a Unix socket by opening a stream socket, trying to connect and closing it at once.
 */
#include "support/UnixSocket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QFile>
#include <cstring>

bool acceptsConnections(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // A path that does not fit sun_path with its terminating zero cannot be named, so it counts as
    // not accepting connections.
    if (name.size() >= qsizetype(sizeof address.sun_path)) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}
