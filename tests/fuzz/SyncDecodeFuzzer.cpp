// Sync files come from other machines through a shared folder: any bytes at all.
//
// Asserted for every input:
// - a refused file comes with a message;
// - a file nesting deeper than the decoder's bound is refused;
// - an accepted payload encodes, and its encoding decodes to the same payload and encodes
//   to the same bytes again;
// - how a number is written does not change what it reads as: an integer written with a
//   fraction or an exponent ("7.0", "7e0") reads as exactly that integer or, when the
//   decoder refuses those forms, is refused wherever it appears; a date that underflows
//   ("1e-400") reads as 0, as the decoder promises for tiny numbers.
#include "core/Sync.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

// The deepest nesting of arrays and objects in `json`, outside strings.
int nestingDepth(QByteArrayView json) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// `encoded` (this system's compact output) with the number after each `"key":` of `keys`
// rewritten by `rewrite`. Keys are only ever followed by a colon outside strings in compact
// output, since a string value's own quotes and colons are escaped or come after a comma.
QByteArray rewriteNumbers(const QByteArray& encoded, std::initializer_list<const char*> keys,
                          const std::function<QByteArray(const QByteArray&)>& rewrite) {
    QByteArray out = encoded;
    for (const char* key : keys) {
        const QByteArray marker = QByteArray("\"") + key + "\":";
        qsizetype at = out.indexOf(marker);
        while (at >= 0) {
            const qsizetype start = at + marker.size();
            qsizetype end = start;
            while (end < out.size() && QByteArrayView("-+.eE0123456789").contains(out[end])) {
                ++end;
            }
            const QByteArray replacement = rewrite(out.mid(start, end - start));
            out.replace(start, end - start, replacement);
            at = out.indexOf(marker, start + replacement.size());
        }
    }
    return out;
}

bool acceptsIntegralForms() {
    static const bool accepts = Sync::decode(R"({"clips":[],"device":"d","deviceName":"n",)"
                                             R"("updatedAt":0,"version":1.0})")
                                    .has_value();
    return accepts;
}

void checkNumberForms(const SyncPayload& payload, const QByteArray& encoded) {
    for (const char* suffix : {".0", "e0", ".000e+0"}) {
        const QByteArray variant =
            rewriteNumbers(encoded, {"version", "itemIndex"},
                           [&](const QByteArray& number) { return number + suffix; });
        const Result<SyncPayload> read = Sync::decode(variant);
        if (acceptsIntegralForms()) {
            FUZZ_CHECK(read.has_value(), "an integer written with \"%s\" was refused: %s", suffix,
                       qPrintable(read.error().message));
            FUZZ_CHECK(*read == payload, "an integer written with \"%s\" read as another value",
                       suffix);
        } else if (variant != encoded) {
            FUZZ_CHECK(!read.has_value(), "an integer written with \"%s\" was accepted", suffix);
        }
    }
    const QByteArray tiny = rewriteNumbers(
        encoded, {"createdAt", "updatedAt"},
        [](const QByteArray& number) { return number == "0" ? QByteArray("1e-400") : number; });
    const Result<SyncPayload> read = Sync::decode(tiny);
    FUZZ_CHECK(read.has_value(), "a date that underflows was refused: %s",
               qPrintable(read.error().message));
    FUZZ_CHECK(*read == payload, "a date that underflows did not read as 0");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(data, qsizetype(size));
    const Result<SyncPayload> payload = Sync::decode(input);
    if (!payload) {
        FUZZ_CHECK(!payload.error().message.isEmpty(), "a refused file has no message");
        return 0;
    }
    FUZZ_CHECK(nestingDepth(input) <= Sync::maxNestingDepth,
               "a file nesting %d levels deep was accepted", nestingDepth(input));
    const Result<QByteArray> encoded = Sync::encode(*payload);
    FUZZ_CHECK(encoded.has_value(), "a decoded payload does not encode: %s",
               qPrintable(encoded.error().message));
    const Result<SyncPayload> again = Sync::decode(*encoded);
    FUZZ_CHECK(again.has_value(), "an encoded payload does not decode: %s",
               qPrintable(again.error().message));
    FUZZ_CHECK(*again == *payload, "a payload changed through encoding and decoding");
    const Result<QByteArray> reencoded = Sync::encode(*again);
    FUZZ_CHECK(reencoded.has_value() && *reencoded == *encoded,
               "a payload encodes to other bytes the second time");
    checkNumberForms(*payload, *encoded);
    return 0;
}
