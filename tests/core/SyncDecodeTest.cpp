/*
 * Drives Sync::decode, which parses a sync file into a SyncPayload of clips and blobs, through
 * valid, edited, malformed and oversized input. Most cases start from one valid payload, built
 * from validRoot, validClip and validBlob, and change a single key through documentWith. Others
 * feed raw bytes that Qt's writer cannot produce. Errors are compared as exact strings, so each
 * check also fixes the key path and byte offset a message reports. Bounds are tested at both
 * edges: a field or clip past a bound drops only that clip, while a bound on the payload itself
 * fails the file.
 */
#include "core/PasteboardTypes.h"
#include "core/Sync.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>
#include <optional>

namespace {

// Milliseconds since the epoch in UTC, the form decoded dates are compared in.
QDateTime at(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// The valid document's blobs are expected to decode this Base64 to "hi".
QJsonObject validBlob() {
    return {{"data", "aGk="}, {"itemIndex", 0}, {"type", "public.utf8-plain-text"}};
}

// Two clips, each with two blobs, give every level a second element. Edits aim at that element, so
// paths in errors show a non-zero index, and the first element is left as a control.
QJsonObject validClip() {
    return {{"blobs", QJsonArray{validBlob(), validBlob()}},
            {"createdAt", 1700000000.5},
            {"hash", "h"},
            {"kind", "text"},
            {"pinned", false},
            {"sourceBundleId", "com.example"},
            {"subtitle", "s"},
            {"text", "hi"},
            {"title", "t"}};
}

QJsonObject validRoot() {
    return {{"clips", QJsonArray{validClip(), validClip()}},
            {"device", "d"},
            {"deviceName", "n"},
            {"updatedAt", 1700000000},
            {"version", 1}};
}

// Which object of the valid document an Edit changes.
enum class Level { root, clip, blob };

// One change to the valid document: at the payload, at clips[1] or at clips[1].blobs[1],
// set `key` to `value`, or remove it when there is no value.
struct Edit {
    Level level;
    const char* key;
    std::optional<QJsonValue> value;
};

// Qt's JSON types are values, so each nested container is taken out, changed and written back on
// the way up to the root. Otherwise the edit would be lost.
QByteArray documentWith(const Edit& edit) {
    const auto apply = [&](QJsonObject object) {
        if (edit.value) {
            object[edit.key] = *edit.value;
        } else {
            object.remove(edit.key);
        }
        return object;
    };
    QJsonObject root = validRoot();
    if (edit.level == Level::root) {
        root = apply(root);
    } else {
        QJsonArray clips = root["clips"].toArray();
        QJsonObject clip = clips[1].toObject();
        if (edit.level == Level::clip) {
            clip = apply(clip);
        } else {
            QJsonArray blobs = clip["blobs"].toArray();
            blobs[1] = apply(blobs[1].toObject());
            clip["blobs"] = blobs;
        }
        clips[1] = clip;
        root["clips"] = clips;
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Returns "(decoded)" on success, so a case that decodes when it should not fails as a readable
// mismatch instead of calling error() on a value.
std::string errorOf(const QByteArray& json) {
    auto decoded = Sync::decode(json);
    return decoded ? std::string("(decoded)") : decoded.error().message.toStdString();
}

}  // namespace

TEST(SyncDecodeTest, TheValidDocumentDecodes) {
    auto decoded = Sync::decode(QJsonDocument(validRoot()).toJson());
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
    ASSERT_EQ(decoded->clips.size(), 2);
    // The second blob of the second clip carries the plain-text type, item index 0 and the bytes
    // "aGk=" stands for.
    EXPECT_EQ(decoded->clips[1].blobs[1], (SyncBlob{PasteboardTypes::plainText, 0, "hi"}));
    // createdAt 1700000000.5 seconds reads as 1700000000500 ms, and updatedAt's whole seconds as
    // 1700000000000 ms.
    EXPECT_EQ(decoded->clips[1].createdAt, at(1700000000500));
    EXPECT_EQ(decoded->updatedAt, at(1700000000000));
}

TEST(SyncDecodeTest, AMissingKeyOrAWrongTypeFailsTheWholeFileNamingThePath) {
    struct Case {
        Edit edit;
        const char* error;
    };
    // Only required keys appear among the missing ones, since text and sourceBundleId may be
    // absent. A wrong type names the JSON type found, but a number that is not integral is quoted,
    // as in "found 1.5". Base64 must use the standard alphabet with exact padding, and no
    // whitespace, trailing data, extra '=' or NUL.
    const Case cases[] = {
        {{Level::root, "clips", {}}, R"(missing key "clips")"},
        {{Level::root, "device", {}}, R"(missing key "device")"},
        {{Level::root, "deviceName", {}}, R"(missing key "deviceName")"},
        {{Level::root, "updatedAt", {}}, R"(missing key "updatedAt")"},
        {{Level::root, "version", {}}, R"(missing key "version")"},
        {{Level::clip, "blobs", {}}, R"(clips[1]: missing key "blobs")"},
        {{Level::clip, "createdAt", {}}, R"(clips[1]: missing key "createdAt")"},
        {{Level::clip, "hash", {}}, R"(clips[1]: missing key "hash")"},
        {{Level::clip, "kind", {}}, R"(clips[1]: missing key "kind")"},
        {{Level::clip, "pinned", {}}, R"(clips[1]: missing key "pinned")"},
        {{Level::clip, "subtitle", {}}, R"(clips[1]: missing key "subtitle")"},
        {{Level::clip, "title", {}}, R"(clips[1]: missing key "title")"},
        {{Level::blob, "data", {}}, R"(clips[1].blobs[1]: missing key "data")"},
        {{Level::blob, "itemIndex", {}}, R"(clips[1].blobs[1]: missing key "itemIndex")"},
        {{Level::blob, "type", {}}, R"(clips[1].blobs[1]: missing key "type")"},

        {{Level::root, "clips", QJsonObject()}, "clips: expected an array, found an object"},
        {{Level::root, "clips", QJsonArray{1}}, "clips[0]: expected an object, found a number"},
        {{Level::root, "device", 5}, "device: expected a string, found a number"},
        {{Level::root, "deviceName", QJsonValue::Null},
         "deviceName: expected a string, found null"},
        {{Level::root, "updatedAt", "2024-01-01"}, "updatedAt: expected a number, found a string"},
        {{Level::root, "version", 1.5}, "version: expected an integer, found 1.5"},
        {{Level::root, "version", true}, "version: expected an integer, found a boolean"},
        {{Level::clip, "blobs", "x"}, "clips[1].blobs: expected an array, found a string"},
        {{Level::clip, "createdAt", true},
         "clips[1].createdAt: expected a number, found a boolean"},
        {{Level::clip, "hash", 1}, "clips[1].hash: expected a string, found a number"},
        {{Level::clip, "kind", QJsonValue::Null}, "clips[1].kind: expected a string, found null"},
        {{Level::clip, "pinned", 1}, "clips[1].pinned: expected a boolean, found a number"},
        {{Level::clip, "pinned", "true"}, "clips[1].pinned: expected a boolean, found a string"},
        {{Level::clip, "subtitle", QJsonArray()},
         "clips[1].subtitle: expected a string, found an array"},
        {{Level::clip, "text", 5}, "clips[1].text: expected a string, found a number"},
        {{Level::clip, "sourceBundleId", QJsonObject()},
         "clips[1].sourceBundleId: expected a string, found an object"},
        {{Level::clip, "title", false}, "clips[1].title: expected a string, found a boolean"},
        {{Level::blob, "data", 5}, "clips[1].blobs[1].data: expected a string, found a number"},
        {{Level::blob, "itemIndex", "0"},
         "clips[1].blobs[1].itemIndex: expected an integer, found a string"},
        {{Level::blob, "itemIndex", 0.5},
         "clips[1].blobs[1].itemIndex: expected an integer, found 0.5"},
        {{Level::blob, "type", QJsonValue::Null},
         "clips[1].blobs[1].type: expected a string, found null"},

        {{Level::blob, "data", "aGk"}, "clips[1].blobs[1].data: invalid Base64"},
        {{Level::blob, "data", "aG=k"}, "clips[1].blobs[1].data: invalid Base64"},
        {{Level::blob, "data", "aGk=\n"}, "clips[1].blobs[1].data: invalid Base64"},
        {{Level::blob, "data", "aGk= "}, "clips[1].blobs[1].data: invalid Base64"},
        {{Level::blob, "data", "a-_k"}, "clips[1].blobs[1].data: invalid Base64"},
        {{Level::blob, "data", "aGk=aGk="}, "clips[1].blobs[1].data: invalid Base64"},
        {{Level::blob, "data", "aGk=="}, "clips[1].blobs[1].data: invalid Base64"},
        {{Level::blob, "data", "a==="}, "clips[1].blobs[1].data: invalid Base64"},
        {{Level::blob, "data", "===="}, "clips[1].blobs[1].data: invalid Base64"},
        {{Level::blob, "data", QString("aGk") + QChar(u'\0')},
         "clips[1].blobs[1].data: invalid Base64"},
    };
    for (const Case& c : cases) {
        // Several cases share a key, so the key is printed only as a hint; the error string tells
        // them apart.
        EXPECT_EQ(errorOf(documentWith(c.edit)), c.error) << c.edit.key;
    }
}

TEST(SyncDecodeTest, NullOptionalsAndMissingOptionalsReadAsAbsent) {
    // A null and a missing optional decode the same way, and clips[0], left untouched, still holds
    // its text.
    for (const Edit& edit :
         {Edit{Level::clip, "text", QJsonValue::Null}, Edit{Level::clip, "text", {}}}) {
        auto decoded = Sync::decode(documentWith(edit));
        ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
        EXPECT_FALSE(decoded->clips[1].text);
        EXPECT_EQ(decoded->clips[0].text, "hi");
    }
    for (const Edit& edit : {Edit{Level::clip, "sourceBundleId", QJsonValue::Null},
                             Edit{Level::clip, "sourceBundleId", {}}}) {
        auto decoded = Sync::decode(documentWith(edit));
        ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
        EXPECT_FALSE(decoded->clips[1].sourceBundleId);
    }
}

TEST(SyncDecodeTest, UnknownKeysAreIgnoredAtEveryLevel) {
    const QJsonValue nested =
        QJsonObject{{"a", QJsonArray{1, "x", QJsonValue::Null, QJsonObject{{"b", false}}}}};
    for (Level level : {Level::root, Level::clip, Level::blob}) {
        // documentWith with a value adds the key, so the same helper inserts an unknown key at the
        // payload, a clip or a blob.
        auto decoded = Sync::decode(documentWith({level, "futureField", nested}));
        ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
        // Unknown keys, even ones holding nested arrays, objects and nulls, leave the result equal
        // to that of the unedited document.
        EXPECT_EQ(*decoded, Sync::decode(QJsonDocument(validRoot()).toJson()).value());
    }
}

TEST(SyncDecodeTest, ReadsAnotherWritersFormatting) {
    // Reordered keys, whitespace, an escaped solidus inside Base64, escapes in keys and
    // values, dates with more than millisecond digits and in exponent form, an integer
    // written as 2e0, and a byte order mark.
    const QByteArray json =
        "\xEF\xBB\xBF"
        R"({
  "version" : 1.0,
  "updatedAt" : 1.7000000001230001e9,
  "deviceName" : "Ana\u2019s Mac",
  "device" : "ABC",
  "clips" : [ {
    "title" : "a\/b \ud83d\ude42",
    "t\u0065xt" : "x",
    "subtitle" : "",
    "pinned" : true,
    "kind" : "richText",
    "hash" : "h",
    "createdAt" : 1700000000.1234999,
    "blobs" : [ { "type" : "public.html", "itemIndex" : 2e0, "data" : "Pz8\/" } ]
  } ]
}
)";
    auto decoded = Sync::decode(json);
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
    const SyncClip clip{"h",
                        at(1700000000123),
                        "richText",
                        "a/b 🙂",
                        "",
                        QString("x"),
                        true,
                        std::nullopt,
                        {{PasteboardTypes::html, 2, "???"}}};
    EXPECT_EQ(*decoded, (SyncPayload{1, "ABC", "Ana’s Mac", at(1700000000123), {clip}}));
}

TEST(SyncDecodeTest, MalformedAndHostileTextFailsWithAClearError) {
    struct Case {
        QByteArray json;
        const char* error;
    };
    // Offsets count bytes from zero, so in {"clips":[],} the stray '}' is byte 12, and empty or
    // blank input reports its length. A fault inside a value carries its key path, and clips[0]
    // names an array element. Faults between members carry no path, such as a missing comma or
    // colon, or a digit after a leading zero. Integers past int64 are "integer out of range",
    // numbers past a double "number out of range", and 1e300 fits a double but not a date. UTF-8
    // faults carry neither path nor offset, even when the input is also cut short inside a string.
    const Case cases[] = {
        {"", "unexpected end of input at byte 0"},
        {"  \n", "unexpected end of input at byte 3"},
        {"[]", "expected an object, found an array"},
        {"\"x\"", "expected an object, found a string"},
        {"{", "unexpected end of input at byte 1"},
        {R"({"clips":[],})", "unexpected character '}' at byte 12"},
        {R"({"clips":[,]})", "clips[0]: unexpected character ',' at byte 10"},
        {R"({"clips":[] "device":"d"})", "unexpected character '\"' at byte 12"},
        {R"({"device" "d"})", "unexpected character '\"' at byte 10"},
        {R"({"version":NaN})", "version: unexpected character 'N' at byte 11"},
        {R"({"version":-Infinity})", "version: unexpected character 'I' at byte 12"},
        {R"({"version":+1})", "version: unexpected character '+' at byte 11"},
        {R"({"version":01})", "unexpected character '1' at byte 12"},
        {R"({"updatedAt":1.})", "updatedAt: unexpected character '}' at byte 15"},
        {R"({"updatedAt":1e})", "updatedAt: unexpected character '}' at byte 15"},
        {R"({"version":1e400})", "version: integer out of range: 1e400"},
        {R"({"version":99999999999999999999})",
         "version: integer out of range: 99999999999999999999"},
        {R"({"version":-9223372036854775809})",
         "version: integer out of range: -9223372036854775809"},
        {R"({"version":9.3e18})", "version: integer out of range: 9.3e18"},
        {R"({"version":1e-400})", "version: expected an integer, found 1e-400"},
        {R"({"updatedAt":1e400})", "updatedAt: number out of range: 1e400"},
        {R"({"updatedAt":-1e400})", "updatedAt: number out of range: -1e400"},
        {R"({"updatedAt":1e300})", "updatedAt: date out of range"},
        {R"({"device":"abc)", "device: unterminated string at byte 14"},
        {R"({"device":"a\x"})", "device: invalid escape at byte 13"},
        {R"({"device":"a\u12G4"})", "device: invalid \\u escape at byte 14"},
        {R"({"device":"\ud800"})", "device: unpaired surrogate in a \\u escape at byte 17"},
        {R"({"device":"\udc00\ud800"})", "device: unpaired surrogate in a \\u escape at byte 17"},
        {R"({"device":"\ud800\u0041"})", "device: unpaired surrogate in a \\u escape at byte 23"},
        {"{\"device\":\"a\tb\"}", "device: control character in a string at byte 12"},
        {R"({"x":tru})", "invalid literal at byte 5"},
        {R"({"x":nul})", "invalid literal at byte 5"},
        {"{\"device\":\"\xff\"}", "not valid UTF-8"},
        {"{\"device\":\"\xC0\xAF\"}", "not valid UTF-8"},          // overlong '/'
        {"{\"device\":\"\xED\xA0\x80\"}", "not valid UTF-8"},      // a surrogate
        {"{\"device\":\"\xF4\x90\x80\x80\"}", "not valid UTF-8"},  // above U+10FFFF
        {"{\"device\":\"\xE2\x82", "not valid UTF-8"},             // cut short
        {"{\"device\":\"\x80\"}", "not valid UTF-8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(c.json), c.error) << c.json.toStdString();
    }
    // Data after a complete value is reported at its first non-blank byte: past the space for "
    // x", and right at the start of the second copy.
    const QByteArray valid = QJsonDocument(validRoot()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(errorOf(valid + " x"),
              "unexpected data after the JSON value at byte " + std::to_string(valid.size() + 1));
    EXPECT_EQ(errorOf(valid + valid),
              "unexpected data after the JSON value at byte " + std::to_string(valid.size()));
}

// Every prefix, from empty to one byte short, must fail, so no cut point leaves a document that
// still decodes.
TEST(SyncDecodeTest, EveryTruncationOfAFileFails) {
    SyncClip clip{"h",
                  at(1700000000123),
                  "text",
                  "tïtle",
                  "s",
                  QString("t\n"),
                  true,
                  QString("b"),
                  {{PasteboardTypes::plainText, 3, "some text"}}};
    const QByteArray json =
        Sync::encode(SyncPayload{1, "d", "n", at(1700000000999), {clip, clip}}).value();
    // The whole encoding must decode before its prefixes are tried, or the loop would prove
    // nothing.
    ASSERT_TRUE(Sync::decode(json));
    for (qsizetype length = 0; length < json.size(); ++length) {
        EXPECT_FALSE(Sync::decode(json.first(length))) << length;
    }
}

TEST(SyncDecodeTest, NestingIsBoundedButToleratedUpToTheLimit) {
    const int limit = Sync::maxNestingDepth;
    for (int depth : {limit, 100000}) {
        // The payload object is the first level, and `{"x":` takes 5 bytes, so the bracket at byte
        // 5 + limit - 1 is the first one too deep. The error is the same for depth limit and
        // 100000 because decoding stops there, before the end of input is reached.
        const QByteArray deepArrays = R"({"x":)" + QByteArray(depth, '[');
        EXPECT_EQ(errorOf(deepArrays),
                  "nesting deeper than 512 levels at byte " + std::to_string(5 + limit - 1));
        // Nested objects must be refused too. Only the message is checked, since each level adds a
        // key and shifts the offset.
        QByteArray deepObjects = "{";
        for (int i = 0; i < depth; ++i) {
            deepObjects += R"("a":{)";
        }
        EXPECT_NE(errorOf(deepObjects).find("nesting deeper than 512 levels"), std::string::npos);
    }
    // An unknown key nesting as deep as the limit allows is skipped.
    QJsonObject root = validRoot();
    QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Compact);
    const int free = limit - 1;  // the payload object itself is one level
    // Inserting at index 1 puts the unknown key right after the payload's opening brace, ahead of
    // the real keys, with a comma to separate it.
    json.insert(1, R"("x":)" + QByteArray(free, '[') + QByteArray(free, ']') + ",");
    EXPECT_TRUE(Sync::decode(json)) << errorOf(json);
}

TEST(SyncDecodeTest, HugeNumbersAndStringsAreHandledInLinearTime) {
    // A number of 1 << 20 nines is quoted in the error only as a prefix ending in an ellipsis,
    // both as an integer and as a date.
    const QByteArray digits(1 << 20, '9');
    EXPECT_EQ(errorOf(R"({"version":)" + digits + "}"),
              "version: integer out of range: 9999999999999999999999999999999999999999…");
    EXPECT_EQ(errorOf(R"({"updatedAt":)" + digits + "}"),
              "updatedAt: number out of range: 9999999999999999999999999999999999999999…");

    QJsonObject root = validRoot();
    QJsonArray clips = root["clips"].toArray();
    QJsonObject clip = clips[0].toObject();
    // A title of 16 << 20 characters is far past the field bound. That clip's hash is changed so
    // the clip that survives can be told apart by its hash "h".
    clip["title"] = QString(16 << 20, QChar('a'));
    clip["hash"] = "huge";
    clips[0] = clip;
    root["clips"] = clips;
    const QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Compact);
    auto decoded = Sync::decode(json);
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
    ASSERT_EQ(decoded->clips.size(), 1);  // the clip with the huge title is left out
    EXPECT_EQ(decoded->clips[0].hash, "h");

    // With no closing quote, the error points at the end of input, byte unterminated.size().
    const QByteArray unterminated = R"({"device":")" + QByteArray(16 << 20, 'a');
    EXPECT_EQ(errorOf(unterminated),
              "device: unterminated string at byte " + std::to_string(unterminated.size()));
}

TEST(SyncDecodeTest, IntegersAreReadExactlyInEveryForm) {
    struct Case {
        const char* number;
        int64_t value;
    };
    // itemIndex may be written with a fraction or an exponent as long as its exact value is an
    // integer in int64. For example, 922337203685477580.7e1 is 9223372036854775807, 10e-1 is 1,
    // and a zero mantissa gives 0 whatever its exponent.
    const Case cases[] = {
        {"9007199254740993", 9007199254740993},
        {"9007199254740993.0", 9007199254740993},  // through a double it would be ...992
        {"9223372036854775807e0", std::numeric_limits<int64_t>::max()},
        {"922337203685477580.7e1", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"-9.223372036854775808E+18", std::numeric_limits<int64_t>::min()},
        {"10e-1", 1},
        {"2.50e1", 25},
        {"-0", 0},
        {"0.000e99999999999999999999", 0},
    };
    for (const Case& c : cases) {
        // The document is written with itemIndex 424242, a number found nowhere else in it, and
        // that text is then replaced by the literal under test. Qt's writer would not keep these
        // literal forms.
        auto decoded = Sync::decode(
            documentWith({Level::blob, "itemIndex", 424242}).replace("424242", c.number));
        ASSERT_TRUE(decoded) << c.number << ": " << decoded.error().message.toStdString();
        EXPECT_EQ(decoded->clips[1].blobs[1].itemIndex, c.value) << c.number;
    }
    // Refused numbers: a fraction, one past int64's maximum, that maximum plus a half, one below
    // its minimum, 1e19 and 0.5. Each error must name the version key.
    const char* refused[] = {
        "1.5", "9223372036854775808", "9223372036854775807.5", "-9223372036854775809e0", "1e19",
        "5e-1"};
    for (const char* number : refused) {
        const QByteArray json = R"({"version":)" + QByteArray(number) + "}";
        EXPECT_NE(errorOf(json).find(std::string("version: ")), std::string::npos) << number;
        EXPECT_FALSE(Sync::decode(json)) << number;
    }
}

TEST(SyncDecodeTest, DatesTooSmallForADoubleReadAsZero) {
    // Seconds far below one millisecond read as the epoch instead of failing, whether or not the
    // value underflows a double.
    for (const char* seconds : {"1e-400", "-1e-400", "1e-310", "0.0000000000000000000001e-390"}) {
        QJsonObject root = validRoot();
        QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Compact);
        json.replace("\"updatedAt\":1700000000", QByteArray("\"updatedAt\":") + seconds);
        auto decoded = Sync::decode(json);
        ASSERT_TRUE(decoded) << seconds << ": " << decoded.error().message.toStdString();
        EXPECT_EQ(decoded->updatedAt, at(0)) << seconds;
    }
    // 1000000000000000000000e-1 is 1e20 seconds, a finite number but past the date range.
    EXPECT_EQ(errorOf(R"({"updatedAt":1000000000000000000000e-1})"),
              "updatedAt: date out of range");
}

// The valid payload holding `clips`.
QByteArray payloadOf(const QList<QJsonObject>& clips) {
    QJsonArray array;
    for (const QJsonObject& clip : clips) {
        array.append(clip);
    }
    QJsonObject root = validRoot();
    root["clips"] = array;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QJsonObject clipWith(const char* key, const QJsonValue& value) {
    QJsonObject clip = validClip();
    clip[key] = value;
    return clip;
}

// count identical blobs, each holding dataBytes decoded bytes of 'x', so the bounds below are
// checked on decoded size, not Base64 length.
QJsonArray blobsOf(qsizetype count, qsizetype dataBytes) {
    QJsonObject blob = validBlob();
    blob["data"] = QString::fromLatin1(QByteArray(dataBytes, 'x').toBase64());
    QJsonArray blobs;
    for (qsizetype i = 0; i < count; ++i) {
        blobs.append(blob);
    }
    return blobs;
}

TEST(SyncDecodeTest, AClipPastABoundIsLeftOutAndTheRestIsKept) {
    // Each 'a' is one UTF-8 byte, so longestField sits exactly on the bound and longField is one
    // byte past it.
    const QString longField(Sync::maxFieldBytes + 1, QChar('a'));
    const QString longestField(Sync::maxFieldBytes, QChar('a'));
    QJsonObject longType = validClip();
    QJsonObject blob = validBlob();
    blob["type"] = longField;
    longType["blobs"] = QJsonArray{blob};
    struct Case {
        const char* what;
        QJsonObject clip;
        bool kept;
    };
    // Text is measured in UTF-8: maxTextBytes / 2 + 1 copies of U+00E9, two bytes each, pass the
    // bound with fewer characters than the bound. The data bound covers the sum over a clip's
    // blobs, so two blobs of half each are kept, but one byte more in each is not. One blob over
    // the count bound drops the clip even with no data.
    const Case cases[] = {
        {"longest title", clipWith("title", longestField), true},
        {"title too long", clipWith("title", longField), false},
        {"subtitle too long", clipWith("subtitle", longField), false},
        {"hash too long", clipWith("hash", longField), false},
        {"source too long", clipWith("sourceBundleId", longField), false},
        {"type too long", longType, false},
        {"longest text", clipWith("text", QString(Sync::maxTextBytes, QChar('t'))), true},
        {"text too long", clipWith("text", QString(Sync::maxTextBytes + 1, QChar('t'))), false},
        {"text too long in UTF-8",
         clipWith("text", QString(Sync::maxTextBytes / 2 + 1, QChar(0xE9))), false},
        {"most blobs", clipWith("blobs", blobsOf(Sync::maxBlobsPerClip, 1)), true},
        {"too many blobs", clipWith("blobs", blobsOf(Sync::maxBlobsPerClip + 1, 0)), false},
        {"most data", clipWith("blobs", blobsOf(2, Sync::maxClipDataBytes / 2)), true},
        {"too much data", clipWith("blobs", blobsOf(2, Sync::maxClipDataBytes / 2 + 1)), false},
        {"too much data in one blob", clipWith("blobs", blobsOf(1, Sync::maxClipDataBytes + 1)),
         false},
    };
    for (const Case& c : cases) {
        // A valid clip follows each case, to show that decoding goes on after a clip is dropped.
        QJsonObject after = validClip();
        after["hash"] = "after";
        auto decoded = Sync::decode(payloadOf({c.clip, after}));
        ASSERT_TRUE(decoded) << c.what << ": " << decoded.error().message.toStdString();
        // Only the case's own clip may be missing: one clip when it is dropped, two when kept.
        ASSERT_EQ(decoded->clips.size(), c.kept ? 2 : 1) << c.what;
        EXPECT_EQ(decoded->clips.last().hash, "after") << c.what;
    }
}

TEST(SyncDecodeTest, OnlyTheFirstClipsOfAFileAreBuilt) {
    QList<QJsonObject> clips;
    // Clips get hashes "0", "1", and so on. Only the first maxClipsPerFile are kept, in order, so
    // the last kept hash is maxClipsPerFile - 1.
    for (int i = 0; i < Sync::maxClipsPerFile + 5; ++i) {
        clips.append(clipWith("hash", QString::number(i)));
    }
    auto decoded = Sync::decode(payloadOf(clips));
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
    ASSERT_EQ(decoded->clips.size(), Sync::maxClipsPerFile);
    EXPECT_EQ(decoded->clips.last().hash, QString::number(Sync::maxClipsPerFile - 1));
    // The skipped ones are still read as JSON: a fault there fails the file.
    QByteArray broken = payloadOf(clips);
    // The last ']' closes the clips array, because the payload's later values hold no brackets.
    // ",[}" therefore becomes a broken element after the kept clips.
    broken.insert(broken.lastIndexOf("]"), ",[}");
    EXPECT_FALSE(Sync::decode(broken));
}

TEST(SyncDecodeTest, ALongDeviceNameFailsTheFile) {
    // Unlike a clip's fields, a device or deviceName past maxFieldBytes fails the whole file
    // instead of being left out.
    for (const char* key : {"device", "deviceName"}) {
        QJsonObject root = validRoot();
        root[key] = QString(Sync::maxFieldBytes + 1, QChar('d'));
        EXPECT_EQ(errorOf(QJsonDocument(root).toJson()),
                  std::string(key) + ": longer than 16384 bytes");
    }
}
