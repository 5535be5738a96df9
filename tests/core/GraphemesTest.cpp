/*
 * Checks that Graphemes::count counts user-perceived characters rather than UTF-16 units, and that
 * Graphemes::truncated keeps at most a given number of them without cutting one apart. Each test
 * walks a table of named cases and prints the name beside any failing expectation.
 */
#include "core/Graphemes.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Both code points lie outside the basic plane, so the flag is four UTF-16 units.
const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");  // two code points, one flag
// Three people joined by two zero-width joiners: five code points, eight UTF-16 units, one
// character.
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
const QString accented = QStringLiteral("e\u0301");
// One letter carrying 40 combining accents is 41 UTF-16 units but still one character.
const QString stacked = QStringLiteral("a") + QString(40, QChar(0x0301));

}  // namespace

TEST(GraphemesTest, CountsUserPerceivedCharacters) {
    struct Case {
        const char* name;
        QString text;
        qsizetype expected;
    };
    // The line-break case counts 4 because the CR LF pair is a single character: a, CR LF, b, LF.
    const Case cases[] = {
        {"empty", "", 0},
        {"ascii", "hello", 5},
        {"line breaks", "a\r\nb\n", 4},
        {"flags", flag.repeated(3), 3},
        {"emoji sequence", family + "x", 2},
        {"combining accent", accented.repeated(4), 4},
        {"stacked marks", stacked.repeated(3), 3},
        {"surrogate pair", QStringLiteral("\U0001F600"), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Graphemes::count(c.text), c.expected) << c.name;
    }
}

TEST(GraphemesTest, TruncatedKeepsWholeCharacters) {
    struct Case {
        const char* name;
        QString text;
        qsizetype max;
        QString expected;
    };
    // Zero and negative limits both give an empty string. In the stacked case each cluster is 41
    // units, so keeping 199 of 250 cuts after unit 8159 of 10250.
    const Case cases[] = {
        {"empty", "", 3, ""},
        {"shorter than max", "ab", 3, "ab"},
        {"exactly max", "abc", 3, "abc"},
        {"longer than max", "abcdef", 3, "abc"},
        {"zero", "abc", 0, ""},
        {"negative", "abc", -1, ""},
        {"flags", flag.repeated(5), 2, flag.repeated(2)},
        {"emoji sequences", family.repeated(5), 4, family.repeated(4)},
        {"combining accents", accented.repeated(5), 1, accented},
        {"clusters longer than the first window", stacked.repeated(250), 199,
         stacked.repeated(199)},
        {"huge max", "abc", std::numeric_limits<qsizetype>::max(), "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Graphemes::truncated(c.text, c.max), c.expected) << c.name;
    }
}
