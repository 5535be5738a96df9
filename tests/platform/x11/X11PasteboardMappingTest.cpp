/*
 * Table-driven tests of ClipboardTypeMapping, which converts between X11 selection targets and
 * stored pasteboard types in both directions. contentsFor takes the owner's offered targets and a
 * fetch callback. The test callback records each requested target and answers from a table, so
 * both the resulting types and items and the exact order of fetches are checked. servedTargetsFor
 * turns items into the targets to offer, each with a name and its data. A round trip feeds served
 * targets back through contentsFor and expects the original items.
 */
#include "core/PasteboardTypes.h"
#include "platform/ClipboardTypeMapping.h"
#include "support/ServedTargetPrinting.h"

#include <gtest/gtest.h>
#include <QHash>

// Readable failures: the types with their bytes (or "-" for no data).
static void PrintTo(const PasteboardItem& item, std::ostream* out) {
    // Each type is followed by its data in hex, or "-" when it is declared without data, so a
    // failing comparison shows byte-level differences that raw text would hide.
    for (const QString& type : item.types) {
        const std::optional<QByteArray> data = item.dataForType(type);
        *out << type.toStdString() << "=" << (data ? data->toHex().toStdString() : "-") << " ";
    }
}

namespace {

using ClipboardTypeMapping::ServedTarget;
namespace Types = PasteboardTypes;

// An entry with nullopt is only appended to types, which gives a type declared without data. This
// is the form the mapping yields when a fetch is refused or a marker is never read.
PasteboardItem item(std::initializer_list<std::pair<QString, std::optional<QByteArray>>> types) {
    PasteboardItem result;
    for (const auto& [type, data] : types) {
        if (data) {
            result.setData(type, *data);
        } else {
            result.types.append(type);
        }
    }
    return result;
}

// One read scenario: an owner offering targets in a given order, answering some of them, and what
// contentsFor must produce and fetch.
struct ReadCase {
    const char* name;
    QList<QByteArray> offered;
    // What the owner answers; a target missing here is refused.
    QHash<QByteArray, QByteArray> answers;
    QStringList expectedTypes;
    QList<PasteboardItem> expectedItems;
    // The targets asked for, in order.
    QList<QByteArray> expectedFetches;
};

// Text targets in the order a typical text owner offers them, including meta targets such as
// TIMESTAMP, TARGETS, MULTIPLE and SAVE_TARGETS that must never be fetched.
const QList<QByteArray> kGtkTextTargets = {
    "TIMESTAMP",    "TARGETS",     "MULTIPLE",
    "SAVE_TARGETS", "UTF8_STRING", "COMPOUND_TEXT",
    "TEXT",         "STRING",      "text/plain;charset=utf-8",
    "text/plain"};

// Besides text, this covers files, where each file URI becomes its own item and the text joins
// only the first item. It also covers password hints, which are fetched before anything else: a
// "secret" answer or a refusal declares the concealed marker, and any other answer is dropped.
// Marker targets are declared without being fetched.
TEST(X11PasteboardMappingTest, TargetsMapToStoredTypesAsTheTableSays) {
    // Text aliases are tried in the table's order, not the owner's. In the second case the owner
    // lists text/plain first, yet UTF8_STRING is fetched first; it is refused, so
    // text/plain;charset=utf-8 is fetched and answers "second", and text/plain is never asked for.
    // When every alias is refused, as in the fifth case, only the first is fetched, and plain text
    // is declared without data.
    const QList<ReadCase> cases = {
        {"text from the first alias; other aliases and meta targets are never read",
         kGtkTextTargets,
         {{"UTF8_STRING", "h\xc3\xa9llo"}, {"STRING", "h\xe9llo"}, {"text/plain", "x"}},
         {Types::plainText},
         {item({{Types::plainText, "h\xc3\xa9llo"}})},
         {"UTF8_STRING"}},
        {"a refused alias falls through to the next one in table order",
         {"text/plain", "text/plain;charset=utf-8", "UTF8_STRING"},
         {{"text/plain;charset=utf-8", "second"}, {"text/plain", "third"}},
         {Types::plainText},
         {item({{Types::plainText, "second"}})},
         {"UTF8_STRING", "text/plain;charset=utf-8"}},
        {"Latin-1 STRING becomes UTF-8",
         {"TARGETS", "STRING"},
         {{"STRING", "caf\xe9"}},
         {Types::plainText},
         {item({{Types::plainText, "caf\xc3\xa9"}})},
         {"STRING"}},
        {"STRING that is already UTF-8 is kept as it is",
         {"STRING"},
         {{"STRING", "caf\xc3\xa9"}},
         {Types::plainText},
         {item({{Types::plainText, "caf\xc3\xa9"}})},
         {"STRING"}},
        {"text that no alias delivers is declared without data",
         {"UTF8_STRING", "TEXT"},
         {},
         {Types::plainText},
         {item({{Types::plainText, std::nullopt}})},
         {"UTF8_STRING"}},
        {"files: one item per file URI, the rest on the first item, gnome alias skipped",
         {"TARGETS", "x-special/gnome-copied-files", "text/uri-list", "UTF8_STRING"},
         {{"text/uri-list", "# copied\r\nfile:///tmp/a.txt\r\nfile:///tmp/b%20c.txt\r\n"},
          {"UTF8_STRING", "/tmp/a.txt\n/tmp/b c.txt"},
          {"x-special/gnome-copied-files", "copy\nfile:///tmp/a.txt"}},
         {Types::fileURL, Types::plainText},
         {item({{Types::fileURL, "file:///tmp/a.txt"},
                {Types::plainText, "/tmp/a.txt\n/tmp/b c.txt"}}),
          item({{Types::fileURL, "file:///tmp/b%20c.txt"}})},
         {"text/uri-list", "UTF8_STRING"}},
        {"a web URI is a URL, and LF line ends are accepted",
         {"text/uri-list"},
         {{"text/uri-list", "https://example.com/a\nFILE:///x\n"}},
         {Types::url, Types::fileURL},
         {item({{Types::url, "https://example.com/a"}}), item({{Types::fileURL, "FILE:///x"}})},
         {"text/uri-list"}},
        {"gnome-copied-files alone is kept raw",
         {"x-special/gnome-copied-files"},
         {{"x-special/gnome-copied-files", "copy\nfile:///a"}},
         {"x-special/gnome-copied-files"},
         {item({{"x-special/gnome-copied-files", "copy\nfile:///a"}})},
         {"x-special/gnome-copied-files"}},
        {"a secret password hint is read first and declares the concealed marker",
         {"UTF8_STRING", "x-kde-passwordManagerHint"},
         {{"UTF8_STRING", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}},
         {Types::concealed, Types::plainText},
         {item({{Types::concealed, std::nullopt}, {Types::plainText, "hunter2"}})},
         {"x-kde-passwordManagerHint", "UTF8_STRING"}},
        {"a hint that is offered but cannot be read counts as secret",
         {"UTF8_STRING", "image/png", "x-kde-passwordManagerHint"},
         {{"UTF8_STRING", "hunter2"}},
         {Types::concealed, Types::plainText, Types::png},
         {item({{Types::concealed, std::nullopt},
                {Types::plainText, "hunter2"},
                {Types::png, std::nullopt}})},
         {"x-kde-passwordManagerHint", "UTF8_STRING", "image/png"}},
        {"marker types offered as targets are declared and never read",
         {"UTF8_STRING", "org.nspasteboard.ConcealedType", "org.nspasteboard.TransientType"},
         {{"UTF8_STRING", "x"}, {"org.nspasteboard.ConcealedType", "bytes"}},
         {Types::plainText, Types::concealed, Types::transient},
         {item({{Types::plainText, "x"},
                {Types::concealed, std::nullopt},
                {Types::transient, std::nullopt}})},
         {"UTF8_STRING"}},
        {"raw targets named like our type identifiers are kept under a name of their own",
         {"public.file-url", "public.utf8-plain-text", "com.apple.flat-rtfd",
          "x11-target:public.png", "INSERT_SELECTION", "INSERT_PROPERTY", "publicity"},
         {{"public.file-url", "file:///home/u/.ssh/id_ed25519"},
          {"public.utf8-plain-text", "t"},
          {"com.apple.flat-rtfd", "r"},
          {"x11-target:public.png", "p"},
          {"INSERT_SELECTION", "i"},
          {"publicity", "q"}},
         {"x11-target:public.file-url", "x11-target:public.utf8-plain-text",
          "x11-target:com.apple.flat-rtfd", "x11-target:x11-target:public.png", "publicity"},
         {item({{"x11-target:public.file-url", "file:///home/u/.ssh/id_ed25519"},
                {"x11-target:public.utf8-plain-text", "t"},
                {"x11-target:com.apple.flat-rtfd", "r"},
                {"x11-target:x11-target:public.png", "p"},
                {"publicity", "q"}})},
         {"public.file-url", "public.utf8-plain-text", "com.apple.flat-rtfd",
          "x11-target:public.png", "publicity"}},
        {"any other hint is dropped",
         {"x-kde-passwordManagerHint", "UTF8_STRING"},
         {{"UTF8_STRING", "plain"}, {"x-kde-passwordManagerHint", "accept"}},
         {Types::plainText},
         {item({{Types::plainText, "plain"}})},
         {"x-kde-passwordManagerHint", "UTF8_STRING"}},
        {"rich text, html, images and private targets in the owner's order",
         {"application/rtf", "text/html", "image/png", "image/jpeg", "text/rtf",
          "application/x-app-private", "image/tiff", "DELETE", "INCR"},
         {{"text/rtf", "{\\rtf1}"},
          {"text/html", "<b>b</b>"},
          {"image/png", "PNG"},
          {"application/x-app-private", QByteArray("\0\xff", 2)},
          {"image/tiff", ""}},
         {Types::rtf, Types::html, Types::png, Types::jpeg, "application/x-app-private",
          Types::tiff},
         {item({{Types::rtf, "{\\rtf1}"},
                {Types::html, "<b>b</b>"},
                {Types::png, "PNG"},
                {Types::jpeg, std::nullopt},
                {"application/x-app-private", QByteArray("\0\xff", 2)},
                {Types::tiff, ""}})},
         {"text/rtf", "text/html", "image/png", "image/jpeg", "application/x-app-private",
          "image/tiff"}},
        {"an image's conversions are not kept beside a mapped image type; a drawing is",
         {"TARGETS", "image/png", "image/bmp", "image/x-bmp", "image/ppm",
          "image/x-portable-pixmap", "image/xpm", "image/x-ico", "image/webp", "image/jpeg",
          "image/svg+xml", "text/plain"},
         {{"image/png", "PNG"},
          {"image/bmp", "BMP"},
          {"image/webp", "WEBP"},
          {"image/jpeg", "JPEG"},
          {"image/svg+xml", "<svg/>"},
          {"text/plain", "shot.png"}},
         {Types::png, Types::jpeg, "image/svg+xml", Types::plainText},
         {item({{Types::png, "PNG"},
                {Types::jpeg, "JPEG"},
                {"image/svg+xml", "<svg/>"},
                {Types::plainText, "shot.png"}})},
         {"image/png", "image/jpeg", "image/svg+xml", "text/plain"}},
        {"what a Qt app offers for an image: PNG and JPEG kept, conversions left out",
         {"application/x-qt-image",
          "image/png",
          "image/bmp",
          "image/cur",
          "image/icns",
          "image/ico",
          "image/jpeg",
          "image/jpg",
          "image/pbm",
          "BITMAP",
          "image/pgm",
          "image/ppm",
          "PIXMAP",
          "image/tif",
          "image/wbmp",
          "image/webp",
          "image/xbm",
          "image/xpm",
          "TARGETS",
          "MULTIPLE",
          "TIMESTAMP",
          "SAVE_TARGETS"},
         {{"application/x-qt-image", "PNG"},
          {"image/png", "PNG"},
          {"image/jpeg", "JPEG"},
          {"PIXMAP", "P6 PPM"},
          {"BITMAP", "P4 PBM"}},
         {Types::png, Types::jpeg},
         {item({{Types::png, "PNG"}, {Types::jpeg, "JPEG"}})},
         {"image/png", "image/jpeg"}},
        {"a mapped image type offered without data still makes the others conversions",
         {"image/bmp", "image/tiff"},
         {{"image/bmp", "BMP"}},
         {Types::tiff},
         {item({{Types::tiff, std::nullopt}})},
         {"image/tiff"}},
        {"image targets are kept raw when no mapped image type is offered",
         {"TARGETS", "image/bmp", "image/webp", "image/svg+xml"},
         {{"image/bmp", "BMP"}, {"image/webp", "WEBP"}, {"image/svg+xml", "<svg/>"}},
         {"image/bmp", "image/webp", "image/svg+xml"},
         {item({{"image/bmp", "BMP"}, {"image/webp", "WEBP"}, {"image/svg+xml", "<svg/>"}})},
         {"image/bmp", "image/webp", "image/svg+xml"}},
        {"no targets, no items", {"TARGETS", "TIMESTAMP"}, {}, {}, {}, {}},
    };
    // Image rules traced by the cases: png, jpeg and tiff are mapped types, and once any of them
    // is offered, other image targets such as bmp, webp and the Qt-specific ones count as
    // conversions and are never fetched, while svg is kept. A refused jpeg stays declared without
    // data, and an empty tiff answer is kept as empty data. With no mapped type offered, every
    // image target is kept under its raw name.
    for (const ReadCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Raw targets whose names clash with stored type identifiers, or already start with
        // "x11-target:", are stored with that prefix added once more. "publicity" is kept as it
        // stands, and INSERT_SELECTION, INSERT_PROPERTY, DELETE and INCR are never fetched.
        QList<QByteArray> fetches;
        const PasteboardContents contents = ClipboardTypeMapping::contentsFor(
            test.offered, [&](const QByteArray& target) -> std::optional<QByteArray> {
                // Recording happens before the lookup, so refused targets also appear in fetches,
                // as the fallthrough case needs.
                fetches.append(target);
                auto answer = test.answers.constFind(target);
                // A missing entry stands for a refusal. An empty QByteArray answer is still data.
                return answer == test.answers.constEnd() ? std::nullopt
                                                         : std::optional<QByteArray>(*answer);
            });
        // The three checks together catch a right result reached by fetching the wrong targets or
        // fetching in the wrong order.
        EXPECT_EQ(contents.types, test.expectedTypes);
        EXPECT_EQ(contents.items, test.expectedItems);
        EXPECT_EQ(fetches, test.expectedFetches);
    }
}

// The write direction: each stored type is offered under every target of its family, with the data
// converted where that target needs it.
TEST(X11PasteboardMappingTest, StoredTypesAreServedUnderEveryTargetOfTheirFamily) {
    const QByteArray text = "h\xc3\xa9llo \xe2\x9c\x93";
    // STRING gets Latin-1, with a character Latin-1 cannot hold turned into '?'. TEXT is served
    // under its own name with UTF8_STRING as the second field and the UTF-8 bytes.
    const QList<ServedTarget> textTargets = {
        {"UTF8_STRING", "UTF8_STRING", text},
        {"text/plain;charset=utf-8", "text/plain;charset=utf-8", text},
        {"text/plain", "text/plain", text},
        {"STRING", "STRING", "h\xe9llo ?"},
        {"TEXT", "UTF8_STRING", text}};
    struct WriteCase {
        const char* name;
        QList<PasteboardItem> items;
        QList<ServedTarget> expected;
    };
    // For files, text/uri-list joins the URLs of all items, file and web alike, each ending in
    // CRLF. The gnome list starts with "copy" and holds only the file URLs, separated by newlines.
    // Text comes from the first item only, so "b" is not served. The rich case shows rtf served
    // under two targets, the concealed marker and data-less jpeg left out, names equal to meta or
    // text targets and the empty name dropped, and the "x11-target:" prefix stripped once.
    const QList<WriteCase> cases = {
        {"plain text, with Latin-1 for STRING", {item({{Types::plainText, text}})}, textTargets},
        {"files over all items, then the first item's text",
         {item({{Types::fileURL, "file:///a"}, {Types::plainText, text}}),
          item({{Types::fileURL, "file:///b"}, {Types::plainText, "b"}}),
          item({{Types::url, "https://x.org/"}})},
         QList<ServedTarget>{
             {"text/uri-list", "text/uri-list", "file:///a\r\nfile:///b\r\nhttps://x.org/\r\n"},
             {"x-special/gnome-copied-files", "x-special/gnome-copied-files",
              "copy\nfile:///a\nfile:///b"}} +
             textTargets},
        {"web URLs only: no gnome list",
         {item({{Types::url, "https://x.org/"}})},
         {{"text/uri-list", "text/uri-list", "https://x.org/\r\n"}}},
        {"rich types, images and private types; markers, undeclared data and shadowing "
         "names are not served",
         {item({{Types::rtf, "{\\rtf1}"},
                {Types::concealed, ""},
                {Types::html, "<i>"},
                {Types::jpeg, std::nullopt},
                {Types::heic, "HEIC"},
                {"TARGETS", "evil"},
                {"UTF8_STRING", "shadow"},
                {"", "nameless"},
                {"com.example.private", "p"},
                {"x11-target:public.url", "raw"}})},
         {{"text/rtf", "text/rtf", "{\\rtf1}"},
          {"application/rtf", "application/rtf", "{\\rtf1}"},
          {"text/html", "text/html", "<i>"},
          {"image/heic", "image/heic", "HEIC"},
          {"com.example.private", "com.example.private", "p"},
          {"public.url", "public.url", "raw"}}},
        {"nothing to serve", {}, {}},
    };
    for (const WriteCase& test : cases) {
        SCOPED_TRACE(test.name);
        // SCOPED_TRACE labels a mismatch with the case name, and the whole ordered list must
        // match.
        EXPECT_EQ(ClipboardTypeMapping::servedTargetsFor(test.items), test.expected);
    }
}

// Served targets read back into the same items. The type carrying the prefix twice is served with
// one prefix and gains it again on reading, and the second file URI becomes the second item again.
TEST(X11PasteboardMappingTest, WhatIsServedReadsBackAsTheSameItems) {
    const QList<PasteboardItem> items = {item({{Types::fileURL, "file:///a"},
                                               {Types::plainText, "a"},
                                               {Types::png, "PNG"},
                                               {"com.example.private", "p"},
                                               {"x11-target:public.file-url", "raw"},
                                               {"x11-target:x11-target:x", "twice"}}),
                                         item({{Types::fileURL, "file:///b"}})};
    const QList<ServedTarget> served = ClipboardTypeMapping::servedTargetsFor(items);
    // Meta targets are added the way an owner lists them, to check that the read side skips them.
    QList<QByteArray> offered = {"TARGETS", "TIMESTAMP", "MULTIPLE"};
    for (const ServedTarget& target : served) {
        offered.append(target.name);
    }
    const PasteboardContents contents =
        ClipboardTypeMapping::contentsFor(offered, [&](const QByteArray& name) {
            for (const ServedTarget& target : served) {
                if (target.name == name) {
                    return std::optional<QByteArray>(target.data);
                }
            }
            return std::optional<QByteArray>();
        });
    EXPECT_EQ(contents.items, items);
}

}  // namespace
