/*
 * Builds and reads the frames a later brimwell sends the running app. encode writes the header and
 * payload, and parseHeader checks an incoming header against a limit from maxPayloadBytes. The
 * urls and show factories pack their arguments into a payload that urlList and hideAfterSeconds
 * read back.
 */
#include "app/shell/InstanceMessage.h"

#include "app/common/NumberText.h"

#include <QtEndian>
#include <algorithm>
#include <limits>

namespace {

constexpr QByteArrayView kMagic = "BWIN";

}  // namespace

QByteArray InstanceMessage::encode() const {
    QByteArray bytes = kMagic.toByteArray();
    bytes.append(char(kind));
    char length[4];
    // The length counts only the payload, not the header: a 5-byte payload gives 00 00 00 05.
    qToBigEndian(quint32(payload.size()), length);
    bytes.append(length, 4);
    bytes.append(payload);
    return bytes;
}

int64_t InstanceMessage::maxPayloadBytes(int64_t captureCapBytes) {
    constexpr int64_t most = std::numeric_limits<quint32>::max();
    // Clamping before adding keeps the sum within quint32: a negative cap gives just the slack,
    // and a cap above the maximum gives exactly 4294967295.
    return std::clamp<int64_t>(captureCapBytes, 0, most - payloadSlackBytes) + payloadSlackBytes;
}

std::optional<std::pair<InstanceMessage::Kind, int64_t>> InstanceMessage::parseHeader(
    const QByteArray& header, int64_t maxPayloadBytes) {
    if (header.size() != headerBytes || !header.startsWith(kMagic)) {
        return std::nullopt;
    }
    const auto kind = Kind(uint8_t(header[4]));
    // Only the bytes 1 to 4 name a kind; 0 and anything above 4 are refused.
    if (kind < Kind::toggle || kind > Kind::restore) {
        return std::nullopt;
    }
    const int64_t length = qFromBigEndian<quint32>(header.constData() + 5);
    if (length > maxPayloadBytes) {
        return std::nullopt;
    }
    return std::pair{kind, length};
}

InstanceMessage InstanceMessage::urls(const QStringList& urls) {
    return {Kind::urls, urls.join(u'\n').toUtf8()};
}

InstanceMessage InstanceMessage::show(std::optional<double> hideAfterSeconds) {
    // 17 significant digits let any double come back unchanged through hideAfterSeconds.
    return {Kind::show,
            hideAfterSeconds ? QByteArray::number(*hideAfterSeconds, 'g', 17) : QByteArray()};
}

std::optional<double> InstanceMessage::hideAfterSeconds() const {
    return payload.isEmpty() ? std::nullopt : NumberText::toDouble(QString::fromLatin1(payload));
}

QStringList InstanceMessage::urlList() const {
    // An empty payload yields an empty list, and blank lines are dropped.
    return QString::fromUtf8(payload).split(u'\n', Qt::SkipEmptyParts);
}
