#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A fresh Ed25519 key pair made with OpenSSL, and update feeds signed with it.
class FeedSigner {
public:
    FeedSigner();
    ~FeedSigner();
    FeedSigner(const FeedSigner&) = delete;
    FeedSigner& operator=(const FeedSigner&) = delete;

    // The raw 32-byte public key.
    QByteArray publicKey() const;

    // The raw 64-byte signature of `message`.
    QByteArray sign(const QByteArray& message) const;

    // A feed document whose signed payload is `payload`, signed with this key.
    QByteArray feed(const QByteArray& payload) const;

    // A feed for Brimwell announcing `version` with an https download page, issued at
    // `issued` (now by default).
    QByteArray feedForVersion(const QString& version,
                              const QDateTime& issued = QDateTime::currentDateTimeUtc()) const;

    // The payload that feedForVersion signs.
    static QByteArray payloadForVersion(const QString& version,
                                        const QDateTime& issued = QDateTime::currentDateTimeUtc());

    // A feed document of `payload` and `signature` as given.
    static QByteArray envelope(const QByteArray& payload, const QByteArray& signature);

private:
    struct evp_pkey_st* key_;
};
