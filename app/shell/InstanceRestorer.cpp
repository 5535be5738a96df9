/*
 * Sends a clip to the running app as a restore message, or falls back to the local restorer.
 */
#include "app/shell/InstanceRestorer.h"

#include "app/cli/ClipTransfer.h"
#include "app/shell/InstanceSocket.h"

Result<void> InstanceRestorer::restore(const QList<ContentBlob>& blobs) {
    const Result<QString> folder = InstanceSocket::folder();
    if (!folder) {
        return fallback_.restore(blobs);
    }
    const Result<void> sent = InstanceSocket::send(
        *folder, {InstanceMessage::Kind::restore, ClipTransfer::encode(blobs)});
    // Only a missing instance falls back; other send errors are returned as they are.
    if (!sent && sent.error().is(ErrorDomain::instance, InstanceSocket::kNoInstance)) {
        return fallback_.restore(blobs);
    }
    return sent;
}
