#pragma once

#include "support/SwayServer.h"

#include <QByteArray>
#include <QList>
#include <QString>

// wl-copy and wl-paste, the command-line clipboard tools, as real peers on one test
// compositor's clipboard.
class WlClipboard {
public:
    // What one paste gave.
    struct Paste {
        // wl-paste ran to the end and reported success.
        bool succeeded = false;
        QByteArray bytes;
    };

    explicit WlClipboard(const SwayServer& server) : server_(server) {}

    // Copies `bytes` offered under `mimeType` (wl-copy's own guess when empty), with any
    // further wl-copy `options`. True once wl-copy has handed the selection to the server
    // process it leaves behind.
    bool copy(const QByteArray& bytes, const QString& mimeType = {},
              const QStringList& options = {}) const;

    // What the clipboard's owner gives for `mimeType` (wl-paste's pick when empty).
    Paste paste(const QString& mimeType = {}) const;

    // The MIME types the clipboard offers, in order.
    QStringList types() const;

private:
    const SwayServer& server_;
};
