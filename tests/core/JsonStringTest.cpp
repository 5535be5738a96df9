/*
 * Checks JsonString::append, which adds a QString to the end of a byte buffer as a quoted JSON
 * string, with the solidus either left plain or escaped. A table fixes the exact bytes written for
 * each kind of character. A second test parses the output with Qt's JSON reader to show that the
 * text reads back unchanged.
 */
#include "core/JsonString.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

namespace {

TEST(JsonStringTest, EscapesWhatJsonRequiresAndTheSolidusOnlyWhenAsked) {
    const struct {
        const char* name;
        QString text;
        QByteArray plain;
        QByteArray escaped;
    } cases[] = {
        {"empty", "", R"("")", R"("")"},
        {"quote and backslash", R"(a"b\c)", R"("a\"b\\c")", R"("a\"b\\c")"},
        {"solidus", "</b>", R"("</b>")", R"("<\/b>")"},
        {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")", R"("\b\f\n\r\t")"},
        {"other controls", QString(QChar(0x01)) + QChar(0x1f) + QChar(0x7f),
         "\"\\u0001\\u001f\x7f\"", "\"\\u0001\\u001f\x7f\""},
        {"non-ASCII as UTF-8", QString::fromUtf8("Caf\xc3\xa9 \xf0\x9f\x91\x8d"),
         "\"Caf\xc3\xa9 \xf0\x9f\x91\x8d\"", "\"Caf\xc3\xa9 \xf0\x9f\x91\x8d\""},
        {"lone surrogate", QString(QChar(0xd800)) + "x", "\"?x\"", "\"?x\""},
        {"byte order marks", QString(QChar(0xfeff)) + "a" + QChar(0xfeff) + QChar(0xfeff),
         R"("\ufeffa\ufeff\ufeff")", R"("\ufeffa\ufeff\ufeff")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a non-empty buffer shows that append adds after the bytes already there
        // instead of replacing them; the escaped run below starts empty.
        QByteArray plain("prefix:");
        JsonString::append(plain, c.text, JsonString::Solidus::plain);
        EXPECT_EQ(plain, "prefix:" + c.plain);
        QByteArray escaped;
        JsonString::append(escaped, c.text, JsonString::Solidus::escaped);
        EXPECT_EQ(escaped, c.escaped);
    }
}

// What is written reads back as the same string, a leading U+FEFF included: Qt's reader drops
// that character from the start of a string it decodes from UTF-8.
TEST(JsonStringTest, ReadsBackAsWritten) {
    // U+D737 lies below the surrogate range, so it is an ordinary character and must survive. The
    // last text is a UTF-8 byte order mark followed by x, which decodes to a leading U+FEFF.
    const QString texts[] = {QString(QChar(0xfeff)) + QChar(0xd737), QString(QChar(0xfeff)),
                             QStringLiteral("a\u0000/\"b"), QString::fromUtf8("\xef\xbb\xbfx")};
    for (const QString& text : texts) {
        // Wrapping the string in an array gives Qt's reader a complete document to parse.
        QByteArray json("[");
        JsonString::append(json, text, JsonString::Solidus::escaped);
        json.append(']');
        EXPECT_EQ(QJsonDocument::fromJson(json).array().at(0).toString(), text)
            << json.toStdString();
    }
}

}  // namespace
