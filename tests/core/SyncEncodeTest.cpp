/*
 * Pins down the exact JSON bytes that Sync::encode writes, and checks that Sync::decode reads them
 * back into an equal payload. Most tests start from smallPayload, which holds one clip with every
 * optional field set and one clip without them. keysPerObject is a small scanner that recovers the
 * key order inside the encoder's compact output. Together the tests cover a golden byte string,
 * sorted keys at every level, and the shortest exact seconds text for dates. They also cover
 * millisecond round trips over a wide range, control characters and integer extremes, and the
 * error text for an invalid date.
 */
#include "core/PasteboardTypes.h"
#include "core/Sync.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <charconv>

namespace {

// Every time in these tests is given as milliseconds since the epoch in UTC; the encoder writes
// seconds, so 1700000000123 becomes 1700000000.123.
QDateTime at(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// The title packs non-ASCII, a tab, quotes, a backslash and an emoji, and the text holds a newline
// and a control byte, so the golden output exercises every escaping path.
SyncPayload smallPayload() {
    SyncClip first{
        "abc123",
        at(1700000000123),
        "text",
        "héllo/wörld\t\"q\"\\ 🙂",
        "Safari",
        QString("héllo\n\x01"),
        true,
        QString("org.mozilla.firefox"),
        {{PasteboardTypes::plainText, 0, "héllo\n"}, {PasteboardTypes::html, 1, "<b>x</b>"}}};
    // The second clip leaves text and sourceBundleId as nullopt, so their keys must be missing
    // from its object rather than written as null.
    SyncClip second{"def456",
                    at(1699999999000),
                    "richText",
                    "Doc",
                    "",
                    std::nullopt,
                    false,
                    std::nullopt,
                    {{PasteboardTypes::rtf, 0, "{\\rtf1 x}"}}};
    // An updatedAt of 1700000000250 ms must come out as 1700000000.25, with the trailing zero
    // dropped.
    return SyncPayload{1, "4F2C-device", "Ana's \"Mac\"", at(1700000000250), {first, second}};
}

// The keys of every object in `json`, one list per object in the order the objects close.
// Enough of a JSON scanner for this encoder's compact output.
QList<QList<QByteArray>> keysPerObject(const QByteArray& json) {
    // A key list is moved here when its closing brace is seen, so blobs come before the clip that
    // holds them, and the payload object comes last.
    QList<QList<QByteArray>> closed;
    // Stack of key lists for the objects still open; the innermost object is last.
    QList<QList<QByteArray>> open;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        // A string is skipped as a whole, so braces or colons inside a title are not taken for
        // structure.
        if (c == '"') {
            qsizetype end = i + 1;
            while (json[end] != '"') {
                // A backslash also skips the character after it, so an escaped quote does not end
                // the string.
                end += json[end] == '\\' ? 2 : 1;
            }
            // A string directly followed by a colon is a key of the innermost open object; this
            // relies on the compact output having no space before the colon.
            if (json[end + 1] == ':') {
                open.last().append(json.mid(i + 1, end - i - 1));
            }
            i = end;
        } else if (c == '{') {
            open.append(QList<QByteArray>());
        } else if (c == '}') {
            closed.append(open.takeLast());
        }
    }
    return closed;
}

}  // namespace

TEST(SyncEncodeTest, SmallPayloadEncodesToTheExactBytes) {
    const QByteArray golden =
        R"({"clips":[{"blobs":[{"data":"aMOpbGxvCg==","itemIndex":0,"type":"public.utf8-plain-text"},)"
        R"({"data":"PGI+eDwvYj4=","itemIndex":1,"type":"public.html"}],"createdAt":1700000000.123,)"
        R"("hash":"abc123","kind":"text","pinned":true,"sourceBundleId":"org.mozilla.firefox",)"
        R"("subtitle":"Safari","text":"héllo\n\u0001","title":"héllo/wörld\t\"q\"\\ 🙂"},)"
        R"({"blobs":[{"data":"e1xydGYxIHh9","itemIndex":0,"type":"public.rtf"}],)"
        R"("createdAt":1699999999,"hash":"def456","kind":"richText","pinned":false,"subtitle":"",)"
        R"("title":"Doc"}],"device":"4F2C-device","deviceName":"Ana's \"Mac\"",)"
        R"("updatedAt":1700000000.25,"version":1})";
    auto encoded = Sync::encode(smallPayload());
    ASSERT_TRUE(encoded) << encoded.error().message.toStdString();
    EXPECT_EQ(*encoded, golden);
}

TEST(SyncEncodeTest, EncodingIsDeterministicAndSurvivesARoundTrip) {
    const SyncPayload payload = smallPayload();
    auto first = Sync::encode(payload);
    auto second = Sync::encode(payload);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);

    auto decoded = Sync::decode(*first);
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
    EXPECT_EQ(*decoded, payload);
    // Re-encoding the decoded payload must give the first bytes back, so decode drops nothing that
    // encode writes.
    EXPECT_EQ(Sync::encode(*decoded).value(), *first);
}

TEST(SyncEncodeTest, KeysAreInAscendingByteOrderAtEveryLevel) {
    SyncPayload payload = smallPayload();
    // The list is appended to itself, giving four clips in the order full, bare, full, bare.
    payload.clips.append(payload.clips);  // clips with and without the optional keys
    const QByteArray json = Sync::encode(payload).value();

    const QList<QList<QByteArray>> objects = keysPerObject(json);
    // The clips hold two, one, two and one blobs, giving six blob objects; add the four clips and
    // the payload, and that makes eleven.
    ASSERT_EQ(objects.size(), 6 + 4 + 1);  // blobs, clips, the payload
    for (const auto& keys : objects) {
        EXPECT_TRUE(std::ranges::is_sorted(keys)) << json.toStdString();
    }
    const QList<QByteArray> fullClip{"blobs",          "createdAt", "hash", "kind", "pinned",
                                     "sourceBundleId", "subtitle",  "text", "title"};
    const QList<QByteArray> bareClip{"blobs",  "createdAt", "hash", "kind",
                                     "pinned", "subtitle",  "title"};
    // Objects close innermost first: index 0 is the first blob, index 2 is the first clip after
    // its two blobs, and index 4 is the second clip after its one blob.
    EXPECT_EQ(objects[0], (QList<QByteArray>{"data", "itemIndex", "type"}));
    EXPECT_EQ(objects[2], fullClip);
    EXPECT_EQ(objects[4], bareClip);
    EXPECT_EQ(objects.last(),
              (QList<QByteArray>{"clips", "device", "deviceName", "updatedAt", "version"}));
    EXPECT_FALSE(json.contains("null")) << "absent optionals are left out";
}

TEST(SyncEncodeTest, DatesAreTheShortestExactSecondsText) {
    struct Case {
        qint64 msecs;
        const char* text;
    };
    // Each expected text is followed by a comma in the output, because "version" sorts after
    // "updatedAt".
    const Case cases[] = {
        {0, "0"},
        {1, "0.001"},
        {-1, "-0.001"},
        {-1500, "-1.5"},
        {1700000000000, "1700000000"},
        {1700000000100, "1700000000.1"},
        {1700000000120, "1700000000.12"},
        {253402300799999, "253402300799.999"},  // 9999-12-31 23:59:59.999
        {-62135596800000, "-62135596800"},      // 0001-01-01
    };
    for (const Case& c : cases) {
        SyncPayload payload;
        payload.updatedAt = at(c.msecs);
        const QByteArray json = Sync::encode(payload).value();
        EXPECT_TRUE(json.contains(QByteArray("\"updatedAt\":") + c.text + ","))
            << json.toStdString();
        // The same text that the shortest round-trip form of the double gives.
        char shortest[64];
        // std::to_chars with a format but no precision gives the shortest text that reads back as
        // the same double, e.g. -1500 / 1000.0 gives -1.5.
        auto end = std::to_chars(shortest, shortest + sizeof shortest, c.msecs / 1000.0,
                                 std::chars_format::fixed)
                       .ptr;
        EXPECT_EQ(QByteArray(shortest, end - shortest), QByteArray(c.text));
    }
}

// Samples span ±2^50 ms, plus a band of 2^36 ms after 1700000000000. Fixed edges such as ±999 ms
// are included, where the fraction carries the whole value and dividing by 1000 is inexact in
// binary.
TEST(SyncEncodeTest, EveryMillisecondSurvivesARoundTrip) {
    // A fixed seed gives the same samples on every run, so a failure can be reproduced.
    QRandomGenerator random(20240611);
    QList<qint64> samples{0,
                          1,
                          -1,
                          999,
                          -999,
                          1000,
                          1700000000001,
                          1700000000999,
                          (qint64(1) << 50) - 1,
                          -(qint64(1) << 50)};
    // 20000 rounds add two samples each: 40000 random values beside the ten fixed ones.
    for (int i = 0; i < 20000; ++i) {
        samples.append(random.bounded(-(qint64(1) << 50), qint64(1) << 50));
        samples.append(1700000000000 + random.bounded(qint64(1) << 36));
    }
    for (qint64 msecs : samples) {
        SyncPayload payload;
        payload.updatedAt = at(msecs);
        auto decoded = Sync::decode(Sync::encode(payload).value());
        ASSERT_TRUE(decoded) << msecs;
        ASSERT_EQ(decoded->updatedAt.toMSecsSinceEpoch(), msecs);
    }
}

TEST(SyncEncodeTest, StringsAndIntegersSurviveARoundTripExactly) {
    QString everyControl;
    // Code units 0 through 0x1F all need escaping in JSON strings; the hash is made of them alone,
    // and the title holds them after a quote, backslash, solidus, U+2028 and a surrogate pair.
    for (char16_t c = 0; c < 0x20; ++c) {
        everyControl.append(QChar(c));
    }
    // Item indexes take the int64 extremes and -1, a type may be empty, and the data may be empty,
    // one zero byte, or 1000 bytes of 0xff.
    SyncClip clip{everyControl,
                  at(-5),
                  "made-up kind",
                  QString("\"\\/ ä € 𝄞 \u2028") + everyControl,
                  "",
                  QString(""),
                  false,
                  QString("a/b"),
                  {{"x", std::numeric_limits<int64_t>::max(), QByteArray(1, '\0')},
                   {"", std::numeric_limits<int64_t>::min(), QByteArray()},
                   {"y", -1, QByteArray(1000, '\xff')}}};
    for (int length = 1; length <= 64; ++length) {  // every Base64 padding, every byte value
        QByteArray data(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i) {
            data[i] = static_cast<char>((length * 131 + i * 37) & 0xFF);
        }
        // Each added blob uses its length as item index, so every blob differs in both index and
        // size.
        clip.blobs.append({"z", length, data});
    }
    // Version -7, an empty device, an emoji name and updatedAt at the epoch show that the
    // payload's own fields survive odd values too.
    const SyncPayload payload{-7, "", "🙂", at(0), {clip}};
    const QByteArray json = Sync::encode(payload).value();
    EXPECT_TRUE(json.contains("\"a/b\"")) << "the solidus is written as it is";
    EXPECT_TRUE(json.contains("𝄞")) << "non-ASCII is written as UTF-8";
    auto decoded = Sync::decode(json);
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
    EXPECT_EQ(*decoded, payload);
}

TEST(SyncEncodeTest, AnInvalidDateFailsNamingIt) {
    SyncPayload payload = smallPayload();
    payload.clips[1].createdAt = QDateTime();
    auto encoded = Sync::encode(payload);
    ASSERT_FALSE(encoded);
    // The message names the clip by its position in the list, here index 1.
    EXPECT_EQ(encoded.error().message, "clips[1].createdAt: invalid date");

    payload = smallPayload();
    payload.updatedAt = QDateTime();
    // An invalid time on the payload itself is named without a clip prefix.
    EXPECT_EQ(Sync::encode(payload).error().message, "updatedAt: invalid date");
}
