/*
 * Tests the text helpers of ClipBuilder. excerpt keeps the first non-blank line and collapses its
 * white space. shortened caps text at 200 user-perceived characters. isURL accepts one web or mail
 * address. looksLikeCodeOrURL decides from a sample of the leading lines.
 */
#include "core/ClipBuilder.h"

#include <gtest/gtest.h>

// Every Unicode line break splits lines: VT, FF, CR, NEL, U+2028 and U+2029. No-break and
// ideographic spaces count as white space and collapse to one ASCII space. Text that is all white
// space gives nullopt, and the result goes through the 200-character cap.
TEST(ClipBuilderTextTest, ExcerptIsTheFirstNonBlankLineWithWhiteSpaceCollapsed) {
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"indented words after empty lines", "\n\n   one  \t two    three  \nfour\nfive",
         "one two three"},
        {"only white space", " \t\n \r\n\t\u2028 ", std::nullopt},
        {"empty", "", std::nullopt},
        {"blank lines before text", "  \t \r\n\u00a0\nsecond", "second"},
        {"every line break kind", "\u000b\u000c\r\u0085\u2028\u2029 x", "x"},
        {"no break inside a line", "a\u00a0\u3000b", "a b"},
        {"single word", "word", "word"},
        {"200 characters stay", QString(200, u'b'), QString(200, u'b')},
        {"250 characters shorten", QString(250, u'c'), QString(199, u'c') + u'…'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipBuilder::excerpt(c.text), c.expected) << c.name;
    }
}

// The limit counts grapheme clusters, so each flag, ZWJ family and e-plus-acute counts as one. For
// example, 201 flags become 199 whole flags plus an ellipsis, and no cluster is ever split.
TEST(ClipBuilderTextTest, ShortenedCountsUserPerceivedCharacters) {
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");  // two code points, one flag
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString accented = QStringLiteral("e\u0301");
    auto repeated = [](const QString& unit, int count) { return unit.repeated(count); };

    EXPECT_EQ(ClipBuilder::shortened(repeated(flag, 200)), repeated(flag, 200));
    EXPECT_EQ(ClipBuilder::shortened(repeated(flag, 201)), repeated(flag, 199) + u'…');
    EXPECT_EQ(ClipBuilder::shortened(repeated(family, 300)), repeated(family, 199) + u'…');
    EXPECT_EQ(ClipBuilder::shortened(repeated(accented, 201)), repeated(accented, 199) + u'…');
    // Clusters far longer than the first window of text that is looked at.
    const QString stacked = QStringLiteral("a") + QString(20, QChar(0x0301));
    EXPECT_EQ(ClipBuilder::shortened(repeated(stacked, 200)), repeated(stacked, 200));
    EXPECT_EQ(ClipBuilder::shortened(repeated(stacked, 250)), repeated(stacked, 199) + u'…');
    EXPECT_EQ(ClipBuilder::shortened(""), "");
}

// The http, https, ftp and mailto schemes are accepted in any letter case once the text is
// trimmed. File and javascript schemes are refused, and so are bare hosts, inner white space, a
// second line and an unclosed IPv6 bracket.
TEST(ClipBuilderTextTest, IsURLAcceptsOneWebOrMailAddress) {
    struct Case {
        QString text;
        bool expected;
    };
    const Case cases[] = {
        {"  https://example.com/path?q=1 \n", true},
        {"http://exa mple.com", false},
        {"http://example.com/a b", false},
        {"file:///home/ann/a.txt", false},
        {"MAILTO:ann@example.com", true},
        {"ftp://files.example.com/x", true},
        {"HtTpS://Example.com", true},
        {"example.com", false},
        {"www.example.com/page", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"   ", false},
        {"https://example.com\nhttps://example.org", false},
        {"http://[::1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipBuilder::isURL(c.text), c.expected) << c.text.toStdString();
    }
}

// At most eight non-blank lines are sampled, and the text is true when at least half look like
// code. For example, 4 code lines out of 8 is exactly half and is true, while 1 of 3 is false. The
// whole text is trimmed first, so indentation on the first line is lost but indentation on later
// lines counts.
TEST(ClipBuilderTextTest, LooksLikeCodeOrURLWhenHalfOfTheSampleLooksLikeCode) {
    struct Case {
        const char* name;
        QString text;
        bool expected;
    };
    const QString eightProse = QString("Plain words here.\n").repeated(8);
    const Case cases[] = {
        {"semicolon and call", "let x = 1;\nrun()", true},
        {"prose", "The quick brown fox jumps over the lazy dog.\nIt was not amused.", false},
        {"ninth line is not sampled", eightProse + "int main() { return 0; }", false},
        {"eighth line is sampled", QString("prose\n").repeated(4) + QString("x;\n").repeated(4),
         true},
        {"one of three", "a;\nprose\nmore prose", false},
        {"URL", "  https://example.com  ", true},
        {"indented lines", "def f(x):\n    return x\n\treturn y\nend", true},
        {"shell prompt", "$ ls -la\nfile list", true},
        {"comment", "# heading\nbody text", true},
        {"arrow and tag", "x => y\n</div>", true},
        {"leading indent is trimmed away", "    indented\nplain", false},
        {"blank lines are not sampled", "a {\n\n\n\nprose", true},
        {"empty", "  \n\t ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipBuilder::looksLikeCodeOrURL(c.text), c.expected) << c.name;
    }
}
