/*
 * Provides the descriptor owner and its I/O loops. writeFully keeps calling a write-like function
 * until the whole buffer is taken. writeAll plugs in write(2) and sendAll plugs in send(2).
 * readRegularFile opens the file without blocking and uses fstat to check that it is a regular
 * file within the limit. It then reads through readAtMost, which leaves one extra byte of room to
 * catch a file that grows. Every error names the path, and errno failures keep their code in the
 * system domain.
 */
#include "core/FileDescriptor.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// Hands `bytes` to `writeOnce` (one write(2)-like call) until all are taken.
template <typename WriteOnce>
bool writeFully(QByteArrayView bytes, WriteOnce&& writeOnce) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = writeOnce(bytes.data() + done, size_t(bytes.size() - done));
        // An interrupted call is retried from the same offset.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write that takes nothing also fails, since retrying it could loop forever.
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

Error fileError(const QString& path, const QString& reason) {
    return Error(path + QStringLiteral(": ") + reason);
}

Error systemError(const QString& path, int code) {
    return Error(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code)),
                 ErrorDomain::system, code);
}

QString tooLarge(qint64 maxBytes) {
    return QStringLiteral("larger than %1 bytes").arg(maxBytes);
}

// Reads `fd` to its end, but no more than `maxBytes` + 1 bytes: the extra byte tells a file
// that is too large. The buffer starts at `expected` + 1 bytes and grows while the file
// does. None on a failed read, with errno set.
std::optional<QByteArray> readAtMost(int fd, qint64 maxBytes, qint64 expected) {
    // One byte past the limit, so a file that is too large shows up as a full buffer.
    const qsizetype capacity = qsizetype(maxBytes) + 1;
    // Sized from the size fstat reported, plus one byte. For example, with st_size 10 and maxBytes
    // 100 the buffer is 11 bytes. The read gets 10, the next read returns 0, and the buffer is
    // truncated to 10 without growing.
    QByteArray bytes(std::min(capacity, qsizetype(expected) + 1), Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // A buffer full at capacity means there were more than maxBytes bytes, and the caller
            // rejects it.
            if (filled == capacity) {
                return bytes;
            }
            // The buffer doubles but never goes past capacity. For example, it grows from 11 to 22
            // bytes, and so on up to maxBytes + 1.
            bytes.resize(std::min(capacity, bytes.size() * 2));
        }
        const ssize_t count = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            bytes.truncate(filled);
            return bytes;
        }
        filled += count;
    }
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    reset();
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Without this check, moving an object into itself would close the descriptor it is meant to
    // keep.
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

Result<QByteArray> FileDescriptor::readRegularFile(const QString& path, qint64 maxBytes) {
    const FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.isValid() || ::fstat(fd.get(), &status) != 0) {
        return std::unexpected(systemError(path, errno));
    }
    if (!S_ISREG(status.st_mode)) {
        return std::unexpected(fileError(path, QStringLiteral("not a regular file")));
    }
    // The size check here rejects a file that is already too large before any read.
    if (status.st_size > maxBytes) {
        return std::unexpected(fileError(path, tooLarge(maxBytes)));
    }
    std::optional<QByteArray> bytes = readAtMost(fd.get(), maxBytes, status.st_size);
    if (!bytes) {
        return std::unexpected(systemError(path, errno));
    }
    // This catches a file that grew past the limit while it was being read.
    if (bytes->size() > maxBytes) {
        return std::unexpected(fileError(path, tooLarge(maxBytes)));
    }
    return std::move(*bytes);
}
