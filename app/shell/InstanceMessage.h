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
        show = 2,     // show the panel; no payload
        urls = 3,     // URL commands, one per line
        restore = 4,  // a clip to own the clipboard with (ClipTransfer bytes)
    };

    static constexpr int headerBytes = 9;
    // Largest payload accepted: a restored clip is bounded by the biggest copy the history
    // keeps, far below this.
    static constexpr int64_t maxPayloadBytes = int64_t(1) << 30;
    static constexpr int maxAnswerBytes = 4096;

    Kind kind = Kind::toggle;
    QByteArray payload;

    QByteArray encode() const;

    // The kind and payload length of a header of `headerBytes` bytes; none when it is not
    // one of ours or announces more than maxPayloadBytes.
    static std::optional<std::pair<Kind, int64_t>> parseHeader(const QByteArray& header);

    static InstanceMessage urls(const QStringList& urls);
    QStringList urlList() const;

    bool operator==(const InstanceMessage&) const = default;
};
