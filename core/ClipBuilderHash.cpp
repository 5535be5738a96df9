#include "core/ClipBuilder.h"

#include "core/PasteboardTypes.h"

#include <openssl/evp.h>
#include <QtEndian>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct HashPiece {
    QByteArray type;  // UTF-8
    const QByteArray* data;
};

// The blobs that take part in the hash, stably sorted by type identifier. Comparing the
// UTF-8 bytes orders by code point, for every identifier, not only ASCII ones.
std::vector<HashPiece> hashPieces(const QList<ContentBlob>& blobs) {
    std::vector<HashPiece> pieces;
    pieces.reserve(blobs.size());
    for (const ContentBlob& blob : blobs) {
        if (!ClipBuilder::isVolatile(blob.type)) {
            pieces.push_back({blob.type.toUtf8(), &blob.data});
        }
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const HashPiece& a, const HashPiece& b) { return a.type < b.type; });
    return pieces;
}

// Calls `feed` with every byte run of the digest's input, in order, without joining them.
template <typename Feed>
bool feedPieces(const std::vector<HashPiece>& pieces, Feed&& feed) {
    static const char separator = '\0';
    for (const HashPiece& piece : pieces) {
        const qint64 length = qToLittleEndian(qint64(piece.data->size()));
        if (!feed(piece.type.constData(), size_t(piece.type.size())) || !feed(&separator, 1) ||
            !feed(&length, sizeof length) ||
            !feed(piece.data->constData(), size_t(piece.data->size()))) {
            return false;
        }
    }
    return true;
}

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::optional<QByteArray> openSslDigest(const std::vector<HashPiece>& pieces) {
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return std::nullopt;
    }
    const bool fed = feedPieces(pieces, [&](const void* bytes, size_t count) {
        return EVP_DigestUpdate(context.get(), bytes, count) == 1;
    });
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (!fed || EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()),
                                   &length) != 1) {
        return std::nullopt;
    }
    digest.resize(length);
    return digest;
}

}  // namespace

bool ClipBuilder::isVolatile(const QString& type) {
    const QStringList& prefixes = PasteboardTypes::volatileTypePrefixes();
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const QString& prefix) { return type.startsWith(prefix); });
}

QString ClipBuilder::hash(const QList<ContentBlob>& blobs) {
    const std::vector<HashPiece> pieces = hashPieces(blobs);
    const std::optional<QByteArray> digest = openSslDigest(pieces);
    if (!digest) {
        // SHA-256 of libcrypto's default provider fails only when memory does, which ends
        // the process anywhere else too; a made-up hash would merge unrelated clips.
        qFatal("libcrypto cannot compute SHA-256");
    }
    return QString::fromLatin1(digest->toHex());
}
