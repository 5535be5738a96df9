#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <optional>

namespace Utf8 {

// `bytes` decoded as UTF-8; absent when they hold any invalid sequence.
inline std::optional<QString> decodeStrictly(QByteArrayView bytes) {
    // Stateless, so that an incomplete sequence at the end counts as invalid too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace Utf8
