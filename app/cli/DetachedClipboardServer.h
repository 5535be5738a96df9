#pragma once

#include "app/cli/ClipRestorer.h"
#include "core/Error.h"

#include <QString>
#include <functional>
#include <memory>

class Pasteboard;

// Restores clips through a detached copy of this executable, so that a clip stays on the
// clipboard after "brimwell --restore" has exited. `restore` starts the executable with
// the hidden argument kServeArgument in a session of its own, with no terminal, hands it
// the clip over a socket and waits until it reports that the clipboard is its own; the
// server then keeps answering requests for the clip until another program takes the
// clipboard, and exits.
class DetachedClipboardServer : public ClipRestorer {
public:
    // The first argument that turns the executable into the server. Not for people.
    static inline const QString kServeArgument = QStringLiteral("--serve-restored-clip");

    // How long `restore` waits for the server to take the clipboard.
    static constexpr int kStartTimeoutMs = 30'000;

    explicit DetachedClipboardServer(QString executablePath);

    Result<void> restore(const QList<ContentBlob>& blobs) override;

    // The server's side, run by main when the first argument is kServeArgument: reads
    // the clip from standard input, writes it through PasteboardWriter to the pasteboard
    // that `connect` gives, asks `ownsClipboard` whether the write took the clipboard,
    // reports on standard output (a failure when it did not), lets go of its starter, and
    // runs `waitUntilLost` (which returns once another program has taken the clipboard).
    // Returns the exit status.
    static int serve(const std::function<Result<std::unique_ptr<Pasteboard>>()>& connect,
                     const std::function<bool()>& ownsClipboard,
                     const std::function<void()>& waitUntilLost);

private:
    QString executablePath_;
};
