/*
 * Pins down ClipBuilder::hash, the content digest of a clip's blobs. It is checked against known
 * digests and against pairs that must hash alike or differently, along with the volatile-type test
 * and code-point ordering of type names that the hash relies on.
 */
#include "core/ClipBuilder.h"
#include "core/PasteboardTypes.h"

#include <gtest/gtest.h>

namespace {

namespace T = PasteboardTypes;

// Two non-volatile blobs with different types, reused by several cases.
const ContentBlob kText(T::plainText, "hello");
const ContentBlob kRtf(T::rtf, "{\\rtf1 hello}");

}  // namespace

TEST(ClipBuilderHashTest, MatchesIndependentlyComputedSha256Vectors) {
    // Computed outside this code: SHA-256 over, per blob sorted by type, the type's UTF-8
    // bytes, 0x00, the data length as little-endian int64, and the data.
    EXPECT_EQ(ClipBuilder::hash({}),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // A single empty text blob differs from the empty list, because its type, separator and zero
    // length are still hashed.
    EXPECT_EQ(ClipBuilder::hash({ContentBlob(T::plainText, "")}),
              "4c14e8c8c2f74a6a758cb1edfbf919ec546583d5a200dc8844f029c326d3e6b4");
    EXPECT_EQ(ClipBuilder::hash({kText, kRtf}),
              "f55f717a02da2cdbd2e34f1e3c992f4ac6d7f92ace5056c43309899f32fb9fdb");
}

// The hash ignores type order, the item index of distinct types and volatile blobs. It counts
// every data byte, duplicates, the item order within one type, and where bytes fall between type
// and data or between blobs, which the length field settles.
TEST(ClipBuilderHashTest, SameTypesAndBytesHashAlikeAndAnyChangeShows) {
    struct Case {
        const char* name;
        QList<ContentBlob> a;
        QList<ContentBlob> b;
        bool equal;
    };
    const ContentBlob volatileState("com.apple.iWork.pasteboardState.123", "state");
    const ContentBlob otherState("com.apple.iWork.pasteboardState.456", "other");
    const Case cases[] = {
        {"order of types", {kText, kRtf}, {kRtf, kText}, true},
        {"item index", {kText, kRtf}, {ContentBlob(T::plainText, "hello", 3), kRtf}, true},
        {"one byte changed", {kText, kRtf}, {kText, ContentBlob(T::rtf, "{\\rtf1 hellp}")}, false},
        {"volatile blob left out", {kText, kRtf}, {volatileState, kRtf, kText, otherState}, true},
        {"only volatile blobs", {}, {volatileState}, true},
        {"non-volatile lookalike counts",
         {kText},
         {kText, ContentBlob("com.apple.iWork.TSPNativeData", "")},
         false},
        {"same type keeps item order",
         {ContentBlob(T::plainText, "a", 0), ContentBlob(T::plainText, "b", 1)},
         {ContentBlob(T::plainText, "b", 0), ContentBlob(T::plainText, "a", 1)},
         false},
        {"byte moved from type to data", {ContentBlob("ab", "c")}, {ContentBlob("a", "bc")}, false},
        {"byte moved between blobs",
         {ContentBlob("a", "xy"), ContentBlob("b", "z")},
         {ContentBlob("a", "x"), ContentBlob("b", "yz")},
         false},
        {"duplicate blob counts", {kText}, {kText, kText}, false},
    };
    for (const Case& c : cases) {
        const QString a = ClipBuilder::hash(c.a);
        // A digest is always 64 characters, as hex text of 32 bytes.
        EXPECT_EQ(a.size(), 64) << c.name;
        EXPECT_EQ(a == ClipBuilder::hash(c.b), c.equal) << c.name;
    }
}

TEST(ClipBuilderHashTest, IsVolatileMatchesThePrefixOnly) {
    // Matching is by case-sensitive prefix: the bare prefix counts, and a lookalike name with the
    // same vendor part does not.
    EXPECT_TRUE(ClipBuilder::isVolatile("com.apple.iWork.pasteboardState."));
    EXPECT_TRUE(ClipBuilder::isVolatile("com.apple.iWork.pasteboardState.anything"));
    EXPECT_FALSE(ClipBuilder::isVolatile("com.apple.iWork.TSPNativeData"));
    EXPECT_FALSE(ClipBuilder::isVolatile("COM.APPLE.IWORK.PASTEBOARDSTATE.x"));
    EXPECT_FALSE(ClipBuilder::isVolatile(T::plainText));
}

TEST(ClipBuilderHashTest, SortsTypesByCodePoint) {
    // U+FF21 sorts before U+1F600 by code point, though not by UTF-16 code unit.
    const ContentBlob wide(QStringLiteral("\uFF21"), "1");
    const ContentBlob astral(QStringLiteral("\U0001F600"), "2");
    // The digest must not depend on input order even where UTF-16 ordering would differ from
    // code-point ordering.
    EXPECT_EQ(ClipBuilder::hash({wide, astral}), ClipBuilder::hash({astral, wide}));
    // Known digest of the code-point order: U+FF21 first.
    EXPECT_EQ(ClipBuilder::hash({astral, wide}),
              "c5ac9f61892f110d2e47dd6afeaa9c17558a5429e10b83f1ae9154fde1a8829a");
}
