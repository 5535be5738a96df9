/*
 * Decides which URL bytes may be handed on as links. isServable rejects blank input, any control
 * byte and file URLs; isAcceptedFromPeer builds on it, also rejecting a leading or trailing space
 * and invalid UTF-8, and requiring a strict absolute URL with an allowed scheme.
 */
#include "core/WebURL.h"

#include <QSet>
#include <QString>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace WebURL {
namespace {

bool isControl(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    // Covers CR, LF and tab, so a servable blob is always a single line.
    return code < 0x20 || code == 0x7f;
}

bool isFileURL(QByteArrayView blob) {
    // Skips leading spaces, so " FILE:/x" is still a file URL; input that is all spaces leaves an
    // empty rest, which is not one.
    const auto start = std::find_if(blob.begin(), blob.end(), [](char c) { return c != ' '; });
    const QByteArrayView rest = blob.sliced(start - blob.begin());
    return rest.size() >= 5 && rest.first(5).compare("file:", Qt::CaseInsensitive) == 0;
}

std::optional<QString> utf8(QByteArrayView blob) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(blob);
    return decoder.hasError() ? std::nullopt : std::optional(text);
}

// Whether `url` has a scheme a peer may send: http, https and ftp with a host, mailto
// with an address.
bool hasAllowedScheme(const QUrl& url) {
    static const QSet<QString> hosted{QStringLiteral("http"), QStringLiteral("https"),
                                      QStringLiteral("ftp")};
    if (hosted.contains(url.scheme())) {
        // "http:foo" has a scheme but no host, so it is refused.
        return !url.host().isEmpty();
    }
    return url.scheme() == QStringLiteral("mailto") && !url.path().isEmpty();
}

}  // namespace

bool isServable(QByteArrayView blob) {
    return !blob.trimmed().isEmpty() && std::none_of(blob.begin(), blob.end(), isControl) &&
           !isFileURL(blob);
}

bool isAcceptedFromPeer(QByteArrayView blob) {
    // Calling front() and back() here is sound because isServable has already ruled out an empty
    // blob.
    if (!isServable(blob) || blob.front() == ' ' || blob.back() == ' ') {
        return false;
    }
    const std::optional<QString> text = utf8(blob);
    if (!text) {
        return false;
    }
    const QUrl url(*text, QUrl::StrictMode);
    return url.isValid() && !url.isRelative() && hasAllowedScheme(url);
}

}  // namespace WebURL
