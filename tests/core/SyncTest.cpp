/*
 * Tests how local clip history and sync clips convert into each other. Sync::makePayload filters
 * SyncEntry values into a SyncPayload, and Sync::clipItem turns a received SyncClip back into a
 * SyncEntry to merge. The helpers build items whose fields are fixed apart from hash and kind: id
 * 40, byteSize 999, and a lastUsedAt later than createdAt. This lets the tests see which fields
 * are dropped or recomputed. The last test runs one entry through makePayload, encode, decode and
 * clipItem to show what the receiving machine ends up with.
 */
#include "core/PasteboardTypes.h"
#include "core/Sync.h"

#include <gtest/gtest.h>

namespace {

// A type outside syncableTypes; blobs of it must be dropped and must not count toward the byte
// limit.
const QString kPrivateType = QStringLiteral("com.example.private");

QDateTime at(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

ClipItem item(const QString& hash, ClipKind kind) {
    ClipItem item;
    // id, lastUsedAt and byteSize get values that must not survive the trip: clipItem leaves id
    // unset, sets lastUsedAt to createdAt, and recomputes byteSize from the blobs.
    item.id = 40;
    item.createdAt = at(1700000000000);
    item.lastUsedAt = at(1700000099000);
    item.title = "title " + hash;
    item.subtitle = "subtitle " + hash;
    item.kind = kind;
    item.hash = hash;
    item.byteSize = 999;
    return item;
}

SyncEntry entry(const QString& hash, ClipKind kind, QList<ContentBlob> blobs) {
    return SyncEntry{item(hash, kind), std::move(blobs)};
}

SyncEntry textEntry(const QString& hash, qsizetype bytes = 5) {
    // ContentBlob is built as type, data, item index, while SyncBlob takes the index before the
    // data.
    return entry(hash, ClipKind::text, {{PasteboardTypes::plainText, QByteArray(bytes, 'x'), 0}});
}

QStringList hashes(const SyncPayload& payload) {
    QStringList result;
    for (const SyncClip& clip : payload.clips) {
        result.append(clip.hash);
    }
    return result;
}

// With the default 262144 bytes, the byte-limit test picks blob sizes that sum to exactly that
// value.
SyncPayload make(const QList<SyncEntry>& clips, int64_t maxItemBytes = 262144,
                 int64_t maxItems = 300) {
    return Sync::makePayload("dev", "Desk", at(1700000100000), clips, maxItemBytes, maxItems);
}

}  // namespace

TEST(SyncTest, SyncableSetsHoldExactlyTheTextKindsAndTypes) {
    EXPECT_EQ(Sync::syncableKinds(), (QSet<ClipKind>{ClipKind::text, ClipKind::richText}));
    EXPECT_EQ(Sync::syncableTypes(),
              (QSet<QString>{"public.utf8-plain-text", "public.rtf", "com.apple.flat-rtfd",
                             "public.html", "public.url"}));
    for (auto kind :
         {ClipKind::text, ClipKind::richText, ClipKind::image, ClipKind::file, ClipKind::other}) {
        // Only text and richText pass; image, file and other do not.
        EXPECT_EQ(Sync::isSyncable(kind), kind == ClipKind::text || kind == ClipKind::richText);
    }
}

TEST(SyncTest, MakePayloadCarriesOnlySyncableKindsAndRepresentations) {
    // This entry carries one private blob between two syncable ones, with html at item index 1,
    // plus text, pinned and a bundle id, so every carried field can be checked.
    SyncEntry mixed = entry("mixed", ClipKind::text,
                            {{PasteboardTypes::plainText, "hello", 0},
                             {kPrivateType, "secret", 0},
                             {PasteboardTypes::html, "<p>hello</p>", 1}});
    mixed.item.text = "hello";
    mixed.item.pinned = true;
    mixed.item.sourceBundleId = "org.example.editor";
    const SyncEntry rich = entry("rich", ClipKind::richText,
                                 {{PasteboardTypes::rtf, "{\\rtf1}", 0},
                                  {PasteboardTypes::rtfd, "rtfd", 0},
                                  {PasteboardTypes::url, "https://example.org", 0}});
    const QList<SyncEntry> input{
        entry("image", ClipKind::image, {{PasteboardTypes::png, "png", 0}}),
        entry("file", ClipKind::file, {{PasteboardTypes::fileURL, "file:///a", 0}}),
        entry("other", ClipKind::other, {{PasteboardTypes::plainText, "text", 0}}),
        entry("private", ClipKind::text, {{kPrivateType, "x", 0}}),
        entry("empty", ClipKind::text,
              {{PasteboardTypes::plainText, "", 0}, {PasteboardTypes::html, "", 0}}),
        entry("oneEmpty", ClipKind::text,
              {{PasteboardTypes::plainText, "", 0}, {PasteboardTypes::html, "<i>", 0}}),
        mixed,
        rich,
    };
    // Image, file and other kinds are dropped. So is an entry whose only blob is private, and one
    // whose blobs are all empty. A maxItems of 3 is still filled by the last three entries.
    const SyncPayload payload = make(input, 262144, 3);

    EXPECT_EQ(payload.version, 1);
    EXPECT_EQ(payload.device, "dev");
    EXPECT_EQ(payload.deviceName, "Desk");
    EXPECT_EQ(payload.updatedAt, at(1700000100000));
    ASSERT_EQ(hashes(payload), (QStringList{"oneEmpty", "mixed", "rich"}))
        << "skipped clips do not use up maxItems";
    // The empty plain-text blob is removed, but the clip stays because its html blob is not empty.
    EXPECT_EQ(payload.clips[0].blobs, (QList<SyncBlob>{{PasteboardTypes::html, 0, "<i>"}}));
    // The private blob is gone, item indexes 0 and 1 are kept, and createdAt is carried over; id,
    // lastUsedAt and byteSize have no place in a SyncClip.
    EXPECT_EQ(payload.clips[1], (SyncClip{"mixed",
                                          at(1700000000000),
                                          "text",
                                          "title mixed",
                                          "subtitle mixed",
                                          QString("hello"),
                                          true,
                                          QString("org.example.editor"),
                                          {{PasteboardTypes::plainText, 0, "hello"},
                                           {PasteboardTypes::html, 1, "<p>hello</p>"}}}));
    EXPECT_EQ(payload.clips[2].kind, "richText");
    // rtf, rtfd and url are all syncable types, so every blob of the rich entry stays.
    EXPECT_EQ(payload.clips[2].blobs.size(), 3);
    // Optionals unset on the item stay unset on the clip, and an unpinned item stays unpinned.
    EXPECT_FALSE(payload.clips[2].text || payload.clips[2].sourceBundleId);
    EXPECT_FALSE(payload.clips[2].pinned);
}

TEST(SyncTest, MakePayloadSkipsClipsAboveTheByteLimitWhole) {
    // Only kept representations count: the private blob is far larger than the limit.
    const SyncEntry exact = entry("exact", ClipKind::text,
                                  {{PasteboardTypes::plainText, QByteArray(200000, 'a'), 0},
                                   {kPrivateType, QByteArray(500000, 'p'), 0},
                                   {PasteboardTypes::html, QByteArray(62144, 'h'), 0}});
    // 200000 + 62144 = 262144, exactly the limit, which is allowed; one more html byte puts "over"
    // above it.
    SyncEntry over = exact;
    over.item.hash = "over";
    over.blobs[2].data.append('h');
    // maxItems 2 is still filled, because the skipped clip takes no slot.
    const SyncPayload payload = make({over, exact, textEntry("small")}, 262144, 2);
    EXPECT_EQ(hashes(payload), (QStringList{"exact", "small"}));
    // Plain text and html remain; only the private blob is dropped.
    EXPECT_EQ(payload.clips[0].blobs.size(), 2) << "a clip travels whole";
}

TEST(SyncTest, MakePayloadStopsAtMaxItemsInInputOrder) {
    const QList<SyncEntry> three{textEntry("a"), textEntry("b"), textEntry("c")};
    // Clips are taken from the front of the input; a maxItems of 0 and an empty input both give no
    // clips.
    EXPECT_EQ(hashes(make(three, 262144, 2)), (QStringList{"a", "b"}));
    EXPECT_EQ(hashes(make(three, 262144, 3)), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(make(three, 262144, 0).clips.isEmpty());
    EXPECT_TRUE(make({}).clips.isEmpty());
}

TEST(SyncTest, ClipItemBuildsAMergeableEntry) {
    const SyncClip clip{"carried-hash",
                        at(1700000000123),
                        "richText",
                        "Title",
                        "Subtitle",
                        QString("text"),
                        true,
                        QString("org.example"),
                        {{PasteboardTypes::rtf, 2, QByteArray(10, 'r')},
                         {"public.png", 0, QByteArray(20, 'p')},
                         {PasteboardTypes::plainText, 1, QByteArray()}}};
    // clipItem keeps every received blob, including a type outside syncableTypes and an empty
    // blob; byteSize is the sum of data sizes, 10 + 20 + 0 = 30.
    const SyncEntry result = Sync::clipItem(clip);

    ClipItem expected;
    expected.createdAt = clip.createdAt;
    // A SyncClip carries no use time, so lastUsedAt falls back to createdAt.
    expected.lastUsedAt = clip.createdAt;
    expected.title = "Title";
    expected.subtitle = "Subtitle";
    expected.kind = ClipKind::richText;
    expected.text = "text";
    expected.sourceBundleId = "org.example";
    expected.pinned = true;
    expected.hash = "carried-hash";
    expected.byteSize = 30;
    expected.fileCount = 0;
    EXPECT_EQ(result.item, expected);
    // Fields a SyncClip does not carry stay unset rather than being given defaults.
    EXPECT_FALSE(result.item.id || result.item.pinOrder || result.item.ocrText ||
                 result.item.thumbnail || result.item.pixelWidth || result.item.pixelHeight);
    EXPECT_EQ(result.blobs, (QList<ContentBlob>{{PasteboardTypes::rtf, QByteArray(10, 'r'), 2},
                                                {"public.png", QByteArray(20, 'p'), 0},
                                                {PasteboardTypes::plainText, QByteArray(), 1}}))
        << "blobs are kept in file order, unfiltered";

    SyncClip bare = clip;
    bare.text.reset();
    bare.sourceBundleId.reset();
    bare.blobs.clear();
    // With no blobs, byteSize is 0, and the reset optionals come back unset.
    const ClipItem bareItem = Sync::clipItem(bare).item;
    EXPECT_FALSE(bareItem.text || bareItem.sourceBundleId);
    EXPECT_EQ(bareItem.byteSize, 0);
}

TEST(SyncTest, ClipItemMapsKindNamesAndFallsBackToText) {
    const std::pair<const char*, ClipKind> cases[] = {
        {"text", ClipKind::text},     {"richText", ClipKind::richText},
        {"image", ClipKind::image},   {"file", ClipKind::file},
        {"other", ClipKind::other},   {"Text", ClipKind::text},
        {"RICHTEXT", ClipKind::text}, {"", ClipKind::text},
        {"video", ClipKind::text},
    };
    // Kind names match case-sensitively; a differently cased, empty or unknown name becomes text.
    for (const auto& [name, kind] : cases) {
        SyncClip clip;
        clip.createdAt = at(0);
        clip.kind = name;
        EXPECT_EQ(Sync::clipItem(clip).item.kind, kind) << name;
    }
}

TEST(SyncTest, AClipSurvivesTheFileAsTheEntryTheOtherMachineMerges) {
    // The private blob, ocrText and pinOrder are all expected to be lost on the way through the
    // file.
    SyncEntry original = entry("h1", ClipKind::text,
                               {{PasteboardTypes::plainText, "héllo", 0},
                                {kPrivateType, "private", 0},
                                {PasteboardTypes::html, "<b>héllo</b>", 0}});
    original.item.text = "héllo";
    original.item.ocrText = "ignored";
    original.item.pinOrder = 3;
    original.item.pinned = true;

    const QByteArray file = Sync::encode(make({original})).value();
    auto decoded = Sync::decode(file);
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
    ASSERT_EQ(decoded->clips.size(), 1);
    const SyncEntry received = Sync::clipItem(decoded->clips[0]);

    // The expected item is the original with id, ocrText and pinOrder cleared, lastUsedAt set to
    // createdAt, and byteSize taken from the two kept blobs.
    ClipItem expected = original.item;
    expected.id.reset();
    expected.ocrText.reset();
    expected.pinOrder.reset();
    expected.lastUsedAt = expected.createdAt;
    expected.byteSize = QByteArray("héllo").size() + QByteArray("<b>héllo</b>").size();
    EXPECT_EQ(received.item, expected);
    // The kept blobs come back in their original order with the private one removed.
    EXPECT_EQ(received.blobs, (QList<ContentBlob>{original.blobs[0], original.blobs[2]}));
}
