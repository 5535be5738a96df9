#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// What a later `brimwell` asks of the running app over the instance socket. On the wire:
// the magic "BWIN", one byte of kind, the payload's length as 4 bytes big-endian, then the
// payload. The answer is one line: "ok" or "error " + a message.
struct InstanceMessage {
    enum class Kind : uint8_t {
        toggle = 1,   // what the global shortcut does; no payload
        show = 2,     // show the panel; the payload: seconds to hide it after, or empty
        urls = 3,     // URL commands, one per line
        restore = 4,  // a clip to own the clipboard with (ClipTransfer bytes)
    };

    static constexpr int headerBytes = 9;
    // Room in a restore beyond the clip's own data, for the types and counts that frame it.
    static constexpr int64_t payloadSlackBytes = int64_t(1) << 20;
    static constexpr int maxAnswerBytes = 4096;

    Kind kind = Kind::toggle;
    QByteArray payload;

    QByteArray encode() const;

    // The largest payload accepted when the history records copies of up to
    // `captureCapBytes`: that cap plus payloadSlackBytes (a clip recorded under that cap
    // never needs more), within what the 4-byte length can say.
    static int64_t maxPayloadBytes(int64_t captureCapBytes);

    // The kind and payload length of a header of `headerBytes` bytes; none when it is not
    // one of ours or announces more than `maxPayloadBytes`.
    static std::optional<std::pair<Kind, int64_t>> parseHeader(const QByteArray& header,
                                                               int64_t maxPayloadBytes);

    static InstanceMessage urls(const QStringList& urls);
    QStringList urlList() const;

    // Shows the panel, and hides it `hideAfterSeconds` after it opened when that is given.
    static InstanceMessage show(std::optional<double> hideAfterSeconds);
    // The seconds a `show` asks the panel to stay; none when the payload gives no number.
    std::optional<double> hideAfterSeconds() const;

    bool operator==(const InstanceMessage&) const = default;
};
