/*
 * Turns the bytes of a downloaded feed into a verified UpdateFeed. parse checks the size and
 * unwraps the JSON envelope into a base64 payload and signature. It verifies the Ed25519 signature
 * with OpenSSL over the exact payload bytes. Only then does it read the payload's members,
 * checking them with parseVersion, an https rule and parseIssueTime. The controller also uses
 * parseVersion, parseIssueTime and issueTimeText for this build's version and the stored issue
 * time, so the stored text and the parsed time must round-trip.
 */
#include "app/preferences/UpdateFeed.h"

#include <openssl/evp.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <memory>

namespace {

constexpr qsizetype kSignatureBytes = 64;
constexpr qsizetype kMaxVersionLength = 64;

Error rejected(const QString& why) {
    return Error(QStringLiteral("the update feed was rejected: %1").arg(why));
}

std::optional<QJsonObject> jsonObject(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Only a top-level object passes; an array, a scalar or a parse error gives none.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

std::optional<QByteArray> base64Member(const QJsonObject& object, const QString& name) {
    const QJsonValue value = object.value(name);
    if (!value.isString()) {
        return std::nullopt;
    }
    // Characters outside Latin-1 become '?', which is not base64, so such text fails to decode
    // instead of being read in part.
    auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

bool signatureVerifies(const QByteArray& message, const QByteArray& signature,
                       const QByteArray& publicKey) {
    // Wrong sizes are refused before OpenSSL sees them.
    if (publicKey.size() != UpdateFeed::kPublicKeyBytes || signature.size() != kSignatureBytes) {
        return false;
    }
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, hence the null digest here and the one-shot
    // EVP_DigestVerify below.
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // Only a return of 1 is success; 0 means a bad signature and a negative value an error, and
    // both are refused.
    return EVP_DigestVerify(context.get(),
                            reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size())) == 1;
}

}  // namespace

std::optional<QVersionNumber> UpdateFeed::parseVersion(const QString& text) {
    // One to four parts of one to nine digits each: 1.4.2 passes, while 1.4.2-beta and v1 fail.
    // Nine digits keep each part within an int. Leading zeros pass, so 01.2 reads as 1.2.
    static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    if (text.size() > kMaxVersionLength || !dotted.match(text).hasMatch()) {
        return std::nullopt;
    }
    return QVersionNumber::fromString(text);
}

std::optional<QDateTime> UpdateFeed::parseIssueTime(const QString& text) {
    static const QRegularExpression spelled(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$"));
    // The pattern fixes the spelling and the UTC marker, and fromString then rejects impossible
    // values the pattern admits, such as a 13th month.
    if (!spelled.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid()) {
        return std::nullopt;
    }
    return time.toUTC();
}

QString UpdateFeed::issueTimeText(const QDateTime& time) {
    // Qt::ISODate writes a UTC time to the second with a trailing Z, the spelling parseIssueTime
    // accepts, so a stored time reads back unchanged apart from dropped milliseconds.
    return time.toUTC().toString(Qt::ISODate);
}

Result<UpdateFeed> UpdateFeed::parse(const QByteArray& document, const QByteArray& publicKey) {
    // The limit is enforced here as well as during the download, so parse bounds its own input.
    if (document.size() > kMaxBytes) {
        return std::unexpected(rejected(QStringLiteral("larger than %1 bytes").arg(kMaxBytes)));
    }
    const std::optional<QJsonObject> envelope = jsonObject(document);
    if (!envelope) {
        return std::unexpected(rejected(QStringLiteral("not a JSON object")));
    }
    const std::optional<QByteArray> payload = base64Member(*envelope, QStringLiteral("payload"));
    const std::optional<QByteArray> signature =
        base64Member(*envelope, QStringLiteral("signature"));
    if (!payload || !signature) {
        return std::unexpected(rejected(QStringLiteral("no base64 payload and signature")));
    }
    // Verification comes before the payload is parsed, so no member of an unsigned or altered
    // payload is ever read.
    if (!signatureVerifies(*payload, *signature, publicKey)) {
        return std::unexpected(rejected(QStringLiteral("the signature does not verify")));
    }
    const std::optional<QJsonObject> fields = jsonObject(*payload);
    if (!fields) {
        return std::unexpected(rejected(QStringLiteral("the signed payload is not a JSON object")));
    }
    // A missing or non-string member reads as empty text and fails the comparison.
    if (fields->value(QStringLiteral("app")).toString() != QLatin1String(kAppId)) {
        return std::unexpected(rejected(QStringLiteral("it is not a feed for %1").arg(kAppId)));
    }
    UpdateFeed feed;
    feed.versionText = fields->value(QStringLiteral("version")).toString();
    const std::optional<QVersionNumber> version = parseVersion(feed.versionText);
    if (!version) {
        return std::unexpected(rejected(QStringLiteral("the version is not numeric and dotted")));
    }
    feed.version = *version;
    feed.downloadPage =
        QUrl(fields->value(QStringLiteral("downloadPage")).toString(), QUrl::StrictMode);
    // The download page must be https with a host, a stricter rule than the feed address, which
    // may also be http.
    if (!feed.downloadPage.isValid() || feed.downloadPage.scheme() != QLatin1String("https") ||
        feed.downloadPage.host().isEmpty()) {
        return std::unexpected(
            rejected(QStringLiteral("the download page is not an https address")));
    }
    const std::optional<QDateTime> issued =
        parseIssueTime(fields->value(QStringLiteral("issued")).toString());
    if (!issued) {
        return std::unexpected(
            rejected(QStringLiteral("the issue time is not a UTC time to the second")));
    }
    feed.issued = *issued;
    return feed;
}
