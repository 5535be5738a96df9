#include "core/FileDescriptor.h"

#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

namespace {

// Hands `bytes` to `writeOnce` (one write(2)-like call) until all are taken.
template <typename WriteOnce>
bool writeFully(QByteArrayView bytes, WriteOnce&& writeOnce) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = writeOnce(bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    reset();
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void FileDescriptor::reset() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool FileDescriptor::writeAll(int fd, QByteArrayView bytes) {
    return writeFully(bytes,
                      [fd](const char* data, size_t size) { return ::write(fd, data, size); });
}

bool FileDescriptor::sendAll(int fd, QByteArrayView bytes) {
    return writeFully(bytes, [fd](const char* data, size_t size) {
        return ::send(fd, data, size, MSG_NOSIGNAL);
    });
}
