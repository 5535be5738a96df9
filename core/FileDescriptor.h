#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Owns one open file descriptor and closes it with the object; -1 owns nothing. Moves, does
// not copy. Also home of the loops that hand a whole buffer to a descriptor and of the
// bounded read of a file that may not be what its name promises.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();

    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isValid() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release();
    // Closes the descriptor now (nothing when there is none).
    void reset();

    // Writes all of `bytes` to `fd`, finishing short writes and retrying interrupted ones.
    // False when a write fails (errno tells why) or writes nothing.
    static bool writeAll(int fd, QByteArrayView bytes);
    // The same through send(2) without SIGPIPE, for a socket whose peer may be gone.
    static bool sendAll(int fd, QByteArrayView bytes);

    // The content of the file at `path` (symbolic links followed), which must be a regular
    // file of at most `maxBytes`. Never waits: a named pipe, socket or device is refused
    // after an open that does not block, before any read. Fails with the reason, naming
    // `path`, also when the file grows past `maxBytes` while it is read.
    static Result<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

private:
    int fd_ = -1;
};
