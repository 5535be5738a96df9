/*
 * Checks that JsonWriter::prettySorted renders a QVariant map or list as indented JSON with sorted
 * keys and escaped strings, and that it returns an error instead of text for values JSON cannot
 * hold. The helper turns either outcome into one string, so a single EXPECT_EQ covers both.
 */
#include "app/cli/JsonWriter.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <limits>

namespace {

// Prefixing the message with "error: " makes a failed write show its reason in the mismatch output
// rather than an empty string.
std::string written(const QVariant& value) {
    const Result<QByteArray> json = JsonWriter::prettySorted(value);
    return json ? json->toStdString() : "error: " + json.error().message.toStdString();
}

TEST(JsonWriterTest, WritesThePrettySortedStyle) {
    // Keys sort by code point, so "B" comes before "a". An empty container prints as its open
    // bracket, a blank line, then its close bracket at the container's indent. The qint64 minimum
    // prints exactly, not rounded through a double.
    const QVariantMap value{
        {"b", QVariantList{qint64(1), true, QVariant::fromValue(nullptr)}},
        {"a", QVariantMap{}},
        {"c", QStringList{}},
        {"B", 2.5},
        {"d", QVariantMap{{"z", std::numeric_limits<qint64>::min()},
                          {"y", QVariantList{QVariantList{}}}}},
    };
    EXPECT_EQ(written(value),
              "{\n"
              "  \"B\" : 2.5,\n"
              "  \"a\" : {\n"
              "\n"
              "  },\n"
              "  \"b\" : [\n"
              "    1,\n"
              "    true,\n"
              "    null\n"
              "  ],\n"
              "  \"c\" : [\n"
              "\n"
              "  ],\n"
              "  \"d\" : {\n"
              "    \"y\" : [\n"
              "      [\n"
              "\n"
              "      ]\n"
              "    ],\n"
              "    \"z\" : -9223372036854775808\n"
              "  }\n"
              "}");
}

TEST(JsonWriterTest, EscapesStringsAndKeepsOtherCharacters) {
    // Only the quote, backslash, slash and characters below 0x20 are escaped. DEL and the
    // multi-byte UTF-8 sequences pass through unchanged.
    const QString text = QString::fromUtf8(
        "q\" b\\ s/ n\n r\r t\t f\f bs\b u\x01\x1f del\x7f "
        "\xc3\xa9 \xe2\x80\xa8 \xf0\x9f\x91\x8d");
    EXPECT_EQ(written(QVariantList{text}),
              "[\n  \"q\\\" b\\\\ s\\/ n\\n r\\r t\\t f\\f bs\\b u\\u0001\\u001f del\x7f "
              "\xc3\xa9 \xe2\x80\xa8 \xf0\x9f\x91\x8d\"\n]");
    // Keys go through the same escaping as values, so the slash is escaped here too.
    EXPECT_EQ(written(QVariantMap{{"a/b", 1}}), "{\n  \"a\\/b\" : 1\n}");
}

TEST(JsonWriterTest, RefusesWhatJsonCannotHold) {
    // The top level must be a map or a list, so a bare string or number is refused.
    EXPECT_FALSE(JsonWriter::prettySorted(QVariant("top-level string")).has_value());
    EXPECT_FALSE(JsonWriter::prettySorted(QVariant(qint64(1))).has_value());
    EXPECT_FALSE(JsonWriter::prettySorted(QVariantList{QByteArray("bytes")}).has_value());
    // NaN and infinity have no JSON form. An invalid QVariant is refused as well, unlike nullptr,
    // which is written as null above.
    EXPECT_FALSE(JsonWriter::prettySorted(QVariantList{std::nan("")}).has_value());
    EXPECT_FALSE(JsonWriter::prettySorted(QVariantList{std::numeric_limits<double>::infinity()})
                     .has_value());
    EXPECT_FALSE(JsonWriter::prettySorted(QVariantList{QVariant()}).has_value());
    // A lone surrogate cannot be encoded as UTF-8, so it fails in a value and in a key alike.
    EXPECT_FALSE(JsonWriter::prettySorted(QVariantList{QString(QChar(0xd800))}).has_value());
    EXPECT_FALSE(JsonWriter::prettySorted(QVariantMap{{QString(QChar(0xdc00)), 1}}).has_value());

    // Wrapping an empty list kMaxDepth + 1 times nests kMaxDepth + 2 lists. That passes the limit
    // whether or not the outermost list is counted.
    QVariant deep = QVariantList{};
    for (int i = 0; i < JsonWriter::kMaxDepth + 1; ++i) {
        deep = QVariantList{deep};
    }
    EXPECT_FALSE(JsonWriter::prettySorted(deep).has_value());
}

}  // namespace
