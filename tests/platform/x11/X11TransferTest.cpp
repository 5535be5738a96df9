/*
 * Tests the parsing helpers of X11Transfer with hand-built X11Property replies and no server. The
 * cases cover reading target lists, deciding whether a reply fits the room left, reading an INCR
 * size header, and joining incremental chunks.
 */
#include "platform/x11/X11Transfer.h"

#include <gtest/gtest.h>

namespace {

// This atom value is passed to classify() as the one that stands for INCR. No server interns it in
// these tests.
constexpr xcb_atom_t kIncr = 300;

// bytesAfter mirrors GetProperty's bytes_after: a nonzero value means the server held more than
// was returned.
X11Property property(xcb_atom_t type, uint8_t format, QByteArray bytes, uint32_t bytesAfter = 0) {
    return X11Property{type, format, std::move(bytes), bytesAfter};
}

// Each atom becomes four bytes in host order, so {7, 0, 9, 11} gives 16 bytes.
QByteArray atomBytes(std::initializer_list<uint32_t> atoms) {
    QByteArray bytes;
    for (uint32_t atom : atoms) {
        bytes.append(reinterpret_cast<const char*>(&atom), sizeof atom);
    }
    return bytes;
}

// Zero (None) entries are dropped, but the limit counts them: with a limit of 3 only 7, 0 and 9
// are read, giving {7, 9}. Trailing bytes short of four are ignored, and 8- or 16-bit formats give
// no targets.
TEST(X11TransferTest, TargetListsKeepTheirAtomsInOrderWithinTheLimit) {
    const QByteArray list = atomBytes({7, 0, 9, 11});
    struct Case {
        const char* name;
        X11Property reply;
        qsizetype maxTargets;
        QList<xcb_atom_t> expected;
    };
    const Case cases[] = {
        {"all but None", property(XCB_ATOM_ATOM, 32, list), 10, {7, 9, 11}},
        {"the limit counts None too", property(XCB_ATOM_ATOM, 32, list), 3, {7, 9}},
        {"trailing bytes short of a unit",
         property(XCB_ATOM_ATOM, 32, list + "xyz"),
         10,
         {7, 9, 11}},
        {"8-bit units", property(XCB_ATOM_ATOM, 8, list), 10, {}},
        {"16-bit units", property(XCB_ATOM_ATOM, 16, list), 10, {}},
        {"empty", property(XCB_ATOM_ATOM, 32, {}), 10, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(X11Transfer::targetAtoms(c.reply, c.maxTargets), c.expected) << c.name;
    }
}

// A byte is added in front and then cut off, so the atoms come from a buffer that need not start
// on a four-byte boundary.
TEST(X11TransferTest, TargetListsAreReadFromUnalignedBytes) {
    const QByteArray padded = "x" + atomBytes({5, 6});
    const X11Property reply = property(XCB_ATOM_ATOM, 32, padded.mid(1));
    EXPECT_EQ(X11Transfer::targetAtoms(reply, 10), (QList<xcb_atom_t>{5, 6}));
}

// A reply is refused when it is one byte larger than the room, or when bytes are left unread even
// though the room is ample. An INCR reply is incremental even though it announces 1 << 20 bytes
// against a room of 4. An empty value fits a room of 0.
TEST(X11TransferTest, AnswersAreTakenWholeOnlyWithinTheRoomLeft) {
    struct Case {
        const char* name;
        X11Property reply;
        qsizetype room;
        X11Transfer::Answer expected;
    };
    using enum X11Transfer::Answer;
    const Case cases[] = {
        {"fits", property(XCB_ATOM_STRING, 8, "abcd"), 4, value},
        {"one byte over", property(XCB_ATOM_STRING, 8, "abcde"), 4, refused},
        {"bytes left unread", property(XCB_ATOM_STRING, 8, "ab", 1), 100, refused},
        {"INCR header", property(kIncr, 32, atomBytes({1 << 20})), 4, incremental},
        {"INCR header cut short", property(kIncr, 32, "", 4), 100, refused},
        {"empty value", property(XCB_ATOM_STRING, 8, ""), 0, value},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(X11Transfer::classify(c.reply, kIncr, c.room), c.expected) << c.name;
    }
    // These are 32-bit counts for a room in bytes: 0 bytes still gives 1, 8 bytes gives 3, and
    // 2^40 bytes is capped at the largest 32-bit value.
    EXPECT_EQ(X11Transfer::unitsFor(0), 1u);
    EXPECT_EQ(X11Transfer::unitsFor(8), 3u);
    EXPECT_EQ(X11Transfer::unitsFor(qsizetype{1} << 40), 0xffffffffu);
}

TEST(X11TransferTest, IncrementalValuesAreTheirChunksUntilTheEmptyOne) {
    X11Property value;
    // A size is read only from a format-32 header with at least four bytes; the format-8 and
    // two-byte headers give none.
    EXPECT_EQ(X11Transfer::announcedSize(property(kIncr, 32, atomBytes({1000}))), 1000u);
    EXPECT_EQ(X11Transfer::announcedSize(property(kIncr, 8, "abcd")), std::nullopt);
    EXPECT_EQ(X11Transfer::announcedSize(property(kIncr, 32, "ab")), std::nullopt);

    using enum X11Transfer::Chunk;
    // The budget of 11 fits "hello " (6) plus "world" (5) exactly. The empty chunk ends the value,
    // and the value's type comes from the chunks.
    EXPECT_EQ(X11Transfer::append(value, property(XCB_ATOM_STRING, 8, "hello "), 11), more);
    EXPECT_EQ(X11Transfer::append(value, property(XCB_ATOM_STRING, 8, "world"), 11), more);
    EXPECT_EQ(X11Transfer::append(value, property(XCB_ATOM_STRING, 8, ""), 11), done);
    EXPECT_EQ(value.bytes, "hello world");
    EXPECT_EQ(value.type, XCB_ATOM_STRING);

    X11Property tooLarge;
    // A chunk of 3 bytes against a budget of 2 is refused without changing the value. A chunk with
    // bytes still unread counts as over budget even when it is well within the budget.
    EXPECT_EQ(X11Transfer::append(tooLarge, property(XCB_ATOM_STRING, 8, "abc"), 2), overBudget);
    EXPECT_TRUE(tooLarge.bytes.isEmpty());
    X11Property cutShort;
    EXPECT_EQ(X11Transfer::append(cutShort, property(XCB_ATOM_STRING, 8, "ab", 2), 10), overBudget);
}

}  // namespace
