/*
 * Checks RtfText::plainText, which returns the readable text of RTF bytes or nullopt when the
 * input is not RTF. A table of cases covers control words, escaped bytes, Unicode escapes,
 * ignorable groups, fields, binary runs and cut-off input; separate tests cover refusal and the
 * limits on nesting and length.
 */
#include "app/panel/RtfText.h"

#include <gtest/gtest.h>
#include <QList>

namespace {

TEST(RtfTextTest, ReadsTheTextOfADocument) {
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
    };
    const QList<Case> cases{
        {"paragraphs and tables skipped",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}{\\colortbl;\\red255\\green0\\blue0;}"
         "\\f0\\fs24 Hello \\b bold\\b0  world\\par Second\\line line\\tab end}",
         QStringLiteral("Hello bold world\nSecond\nline\tend")},
        {"escaped bytes as Windows-1252", "{\\rtf1 caf\\'e9 \\'93q\\'94}",
         QStringLiteral("café \u201Cq\u201D")},
        {"unicode with its stand-in skipped", "{\\rtf1\\uc1 \\u8364?5 \\u-4064?x}",
         QStringLiteral("\u20AC5 \uF020x")},
        {"ignorable destinations skipped", "{\\rtf1 a{\\*\\generator Word;}b{\\info{\\title T}}c}",
         QStringLiteral("abc")},
        {"literal braces and backslash", "{\\rtf1 \\{x\\}\\\\}", QStringLiteral("{x}\\")},
        {"fields show their result",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}",
         QStringLiteral("link")},
        {"binary data skipped", "{\\rtf1 a\\bin3 {}\\}", QStringLiteral("a")},
        {"unterminated input", "{\\rtf1 abc\\", QStringLiteral("abc")},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output, since all cases share one EXPECT.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RtfText::plainText(c.rtf), c.text);
    }
}

TEST(RtfTextTest, RefusesWhatIsNotRtf) {
    // Both the empty input and text without an RTF header give nullopt, not an empty string.
    EXPECT_EQ(RtfText::plainText("plain words"), std::nullopt);
    EXPECT_EQ(RtfText::plainText(""), std::nullopt);
}

// Hostile nesting and size stop the reading instead of exhausting memory or the stack.
TEST(RtfTextTest, BoundsDepthAndLength) {
    // 100000 opening braces. Only the "a" before them survives; the "b" lies past the depth limit
    // and is dropped.
    const QByteArray deep = "{\\rtf1 a" + QByteArray(100000, '{') + "b";
    EXPECT_EQ(RtfText::plainText(deep), QStringLiteral("a"));
    // maxChars + 100 characters of text come back cut to exactly maxChars, not refused.
    const QByteArray huge = "{\\rtf1 " + QByteArray(RtfText::maxChars + 100, 'x') + "}";
    EXPECT_EQ(RtfText::plainText(huge)->size(), RtfText::maxChars);
}

}  // namespace
