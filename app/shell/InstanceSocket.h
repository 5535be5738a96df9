#pragma once

#include "app/shell/InstanceMessage.h"
#include "core/Error.h"

#include <QString>
#include <chrono>

// The per-user local socket through which a later `brimwell` reaches the running app. It
// lives in a folder only the user can enter: "$XDG_RUNTIME_DIR/brimwell", or "brimwell" in
// the user's cache folder (XdgDirectories::cacheHome) when the session has no runtime
// folder, never a shared place such as /tmp where another user could take the name first.
// A folder that is a link, belongs to someone else or that others may enter is never used;
// a peer on the other end is believed only when the kernel says it runs as this user.
namespace InstanceSocket {

// Error code of `send` when no app answers on the socket (none started, or a crashed app's
// socket is left): the caller may start the app itself.
constexpr int kNoInstance = 1;
// Error code of `send` for every other failure (a foreign peer, a refused message).
constexpr int kFailed = 2;

// Creates the folder (mode 0700, and any missing cache folder above it) when missing and
// returns it; fails when it cannot be made safe, or when the socket's path in it would not
// fit a socket address (108 bytes), naming the path.
Result<QString> folder();
QString socketPath(const QString& folder);
QString lockPath(const QString& folder);

// Whether the process at the other end of the connected Unix socket `fd` runs as this
// process's effective user.
bool peerIsSameUser(int fd);

// Sends `message` to the app listening in `folder` and waits up to `timeout` for its
// answer. Fails with kNoInstance when no app listens there.
Result<void> send(const QString& folder, const InstanceMessage& message,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace InstanceSocket
