/*
 * Holds one Ed25519 key, made in the constructor and freed in the destructor, and builds signed
 * update feeds with it. feedForVersion makes a compact JSON payload, feed signs those exact bytes,
 * and envelope base64-encodes payload and signature into a JSON object. envelope is static, so a
 * payload can be paired with any signature, including one from another key.
 */
#include "app/preferences/FeedSigner.h"

#include <openssl/evp.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <stdexcept>

// EVP_PKEY_Q_keygen returns null on failure, and the constructor throws rather than leave an
// object without a key.
FeedSigner::FeedSigner() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {
    if (!key_) {
        throw std::runtime_error("cannot make an Ed25519 key");
    }
}

FeedSigner::~FeedSigner() {
    EVP_PKEY_free(key_);
}

QByteArray FeedSigner::publicKey() const {
    QByteArray raw(32, '\0');
    size_t length = size_t(raw.size());
    // The buffer starts at the 32-byte Ed25519 key size; OpenSSL writes the real length back into
    // length, and the array is cut to it.
    EVP_PKEY_get_raw_public_key(key_, reinterpret_cast<unsigned char*>(raw.data()), &length);
    raw.resize(qsizetype(length));
    return raw;
}

QByteArray FeedSigner::sign(const QByteArray& message) const {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    // Ed25519 signs the whole message in one pass with no separate digest, hence the null digest
    // and a single EVP_DigestSign call rather than update and final steps.
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       size_t(message.size())) != 1) {
        throw std::runtime_error("cannot sign");
    }
    return signature;
}

QByteArray FeedSigner::feed(const QByteArray& payload) const {
    return envelope(payload, sign(payload));
}

QByteArray FeedSigner::feedForVersion(const QString& version, const QDateTime& issued) const {
    return feed(payloadForVersion(version, issued));
}

// issued is turned to UTC before formatting, so two QDateTimes naming the same instant in
// different zones give identical payload bytes.
QByteArray FeedSigner::payloadForVersion(const QString& version, const QDateTime& issued) {
    return QJsonDocument(QJsonObject{{"app", "com.quenmarsh.brimwell"},
                                     {"version", version},
                                     {"downloadPage", "https://example.org/brimwell/" + version},
                                     {"issued", issued.toUTC().toString(Qt::ISODate)}})
        .toJson(QJsonDocument::Compact);
}

QByteArray FeedSigner::envelope(const QByteArray& payload, const QByteArray& signature) {
    return QJsonDocument(QJsonObject{{"payload", QString::fromLatin1(payload.toBase64())},
                                     {"signature", QString::fromLatin1(signature.toBase64())}})
        .toJson();
}
