#pragma once

#include <QString>

// Whether a client can connect to the Unix socket at `path` now: a server's socket file
// appears when it binds, a moment before it listens.
bool acceptsConnections(const QString& path);
