#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

// What the signed update feed announces: the newest release and the page to download it
// from. Nothing in a feed is believed before its signature verifies.
//
// The feed is one JSON document of at most kMaxBytes:
//
//   {"payload": "<base64 of the signed bytes>",
//    "signature": "<base64 of the 64-byte Ed25519 signature over exactly those bytes>"}
//
// and the signed bytes are a UTF-8 JSON object:
//
//   {"app": "com.quenmarsh.brimwell", "version": "1.4.2",
//    "downloadPage": "https://example.org/brimwell/1.4.2", "issued": "2026-12-01T09:30:00Z"}
//
// "version" is numeric and dotted (one to four numbers of up to nine digits each);
// "downloadPage" is an https address; "issued" is when the feed was signed, in UTC to the
// second, so that an old feed cannot pass for the current one. Other members are ignored,
// so later feeds may add some. Signing the payload as opaque bytes keeps the signature
// independent of how a JSON library would reformat the document.
struct UpdateFeed {
    static constexpr qsizetype kMaxBytes = 64 * 1024;
    static constexpr qsizetype kPublicKeyBytes = 32;
    static constexpr const char* kAppId = "com.quenmarsh.brimwell";

    QVersionNumber version;
    QString versionText;
    QUrl downloadPage;
    QDateTime issued;  // UTC

    // The feed in `document` once its signature verifies against `publicKey` (the raw
    // 32-byte Ed25519 key). Fails, believing nothing, when the document is too large or
    // malformed, the signature does not verify, or the signed payload is not a feed for
    // this app with a valid version, download page and issue time.
    static Result<UpdateFeed> parse(const QByteArray& document, const QByteArray& publicKey);

    // `text` as a version when it is numeric and dotted as above; none otherwise.
    static std::optional<QVersionNumber> parseVersion(const QString& text);

    // `text` as an issue time when it is spelled "YYYY-MM-DDThh:mm:ssZ" and is a valid UTC
    // time; none otherwise.
    static std::optional<QDateTime> parseIssueTime(const QString& text);
    // `time` spelled as parseIssueTime reads it.
    static QString issueTimeText(const QDateTime& time);
};
