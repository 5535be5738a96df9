/*
 * Checks PrintableText::escaped, which rewrites characters that could break or forge a line of
 * output as visible escapes and keeps every other character as it is. The table covers ordinary
 * text that must pass unchanged and each class of character that gets rewritten.
 */
#include "core/PrintableText.h"

#include <gtest/gtest.h>
#include <QList>

namespace {

TEST(PrintableTextTest, ControlCharactersAreWrittenOutAndEverythingElseIsKept) {
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    const QList<Case> cases = {
        {"plain text, quotes, backslashes and non-Latin letters",
         QStringLiteral("C:\\dir \"x\" gr\u00fc\u00df \u05e9\u05dc\u05d5\u05dd \U0001F600"),
         QStringLiteral("C:\\dir \"x\" gr\u00fc\u00df \u05e9\u05dc\u05d5\u05dd \U0001F600")},
        {"a forged trace line", QStringLiteral("a\n[12:00:00.000] change 9 stored\r\t"),
         QStringLiteral("a\\n[12:00:00.000] change 9 stored\\r\\t")},
        {"terminal escape sequences, 7-bit and 8-bit",
         QStringLiteral("\x1b]0;owned\x07\x1b[2J") + QChar(0x9b) + QStringLiteral("31m"),
         QStringLiteral("\\x1b]0;owned\\x07\\x1b[2J\\x9b31m")},
        {"NUL, DEL and a C1 control", QString(QChar(0)) + QChar(0x7f) + QChar(0x85),
         QStringLiteral("\\x00\\x7f\\x85")},
        {"line separators and direction overrides",
         QStringLiteral("a\u2028b\u2029c\u202Ed\u2066e\u2069f\u200Fg"),
         QStringLiteral("a\\u2028b\\u2029c\\u202ed\\u2066e\\u2069f\u200Fg")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(PrintableText::escaped(test.text), test.expected);
    }
}

}  // namespace
