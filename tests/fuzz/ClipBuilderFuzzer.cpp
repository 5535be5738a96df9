// What a clipboard owner offers as text, HTML, RTF, URLs and file URLs becomes a history
// entry through the clip builder. The input is a list of representations, each a type
// selector byte, an item index byte and a length-prefixed body.
//
// Asserted for every input:
// - the entry's title and subtitle, and every excerpt, have at most `titleLimit`
//   characters; an excerpt is one non-empty line without runs of spaces;
// - `shortened` keeps a short text as it is and cuts a long one to exactly `titleLimit`
//   characters ending in "…", the rest being the head of the text;
// - the entry's kind is `kind` of its blobs, its text `plainText`, its hash 64 lowercase hex
//   digits that do not change when blobs of different types are reordered;
// - `fileURLs` gives at most one URL per file-URL blob.
#include "core/ClipBuilder.h"
#include "core/Graphemes.h"
#include "core/PasteboardTypes.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace {

namespace types = PasteboardTypes;

const QString& typeFor(uint8_t selector) {
    static const QString other = QStringLiteral("com.example.private");
    static const QString dynamic = QStringLiteral("dyn.ah62d4rv4gu8y");
    const QString* const all[] = {
        &types::plainText, &types::html,      &types::rtf,       &types::rtfd, &types::url,
        &types::fileURL,   &types::transient, &types::concealed, &other,       &dynamic};
    return *all[selector % std::size(all)];
}

void checkLimited(const QString& text, const char* what) {
    FUZZ_CHECK(Graphemes::count(text) <= ClipBuilder::titleLimit, "the %s has %lld characters",
               what, qlonglong(Graphemes::count(text)));
}

void checkExcerpt(const QString& text) {
    const std::optional<QString> excerpt = ClipBuilder::excerpt(text);
    if (!excerpt) {
        return;
    }
    checkLimited(*excerpt, "excerpt");
    FUZZ_CHECK(!excerpt->isEmpty(), "an excerpt is empty");
    FUZZ_CHECK(!excerpt->contains(u'\n') && !excerpt->contains(u'\r'), "an excerpt spans lines");
    FUZZ_CHECK(!excerpt->contains(QStringLiteral("  ")), "an excerpt holds a run of spaces");
}

void checkShortened(const QString& text) {
    const QString shortened = ClipBuilder::shortened(text);
    if (Graphemes::count(text) <= ClipBuilder::titleLimit) {
        FUZZ_CHECK(shortened == text, "a short text was shortened");
        return;
    }
    FUZZ_CHECK(Graphemes::count(shortened) == ClipBuilder::titleLimit,
               "a long text was shortened to %lld characters",
               qlonglong(Graphemes::count(shortened)));
    FUZZ_CHECK(shortened.endsWith(u'…'), "a shortened text does not end in an ellipsis");
    FUZZ_CHECK(text.startsWith(shortened.chopped(1)), "a shortened text is not the text's head");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    QList<ContentBlob> blobs;
    while (!input.atEnd() && blobs.size() < 16) {
        const QString& type = typeFor(input.byte());
        const uint8_t itemIndex = input.byte() % 4;
        blobs.append(ContentBlob(type, input.chunk(), itemIndex));
    }
    static const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    const ClipItem item = ClipBuilder::makeItem(blobs, std::nullopt, std::nullopt, now);

    checkLimited(item.title, "title");
    // Of a subtitle only the list of file names is bounded (a size part may come before it;
    // an extension or a type's description is shown whole).
    if (item.fileCount >= 2) {
        checkLimited(item.subtitle.section(QStringLiteral(" \u00b7 "), -1), "subtitle's file list");
    }
    FUZZ_CHECK(item.kind == ClipBuilder::kind(blobs), "the entry's kind is not its blobs' kind");
    FUZZ_CHECK(item.text == ClipBuilder::plainText(blobs), "the entry's text is not its blobs'");
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    FUZZ_CHECK(hex.match(item.hash).hasMatch(), "the hash is not 64 lowercase hex digits");
    QList<ContentBlob> byType = blobs;
    std::stable_sort(byType.begin(), byType.end(),
                     [](const ContentBlob& a, const ContentBlob& b) { return a.type < b.type; });
    FUZZ_CHECK(ClipBuilder::hash(byType) == item.hash,
               "the hash depends on the order of different types");

    const auto fileBlobs = std::count_if(blobs.begin(), blobs.end(), [](const ContentBlob& blob) {
        return blob.type == types::fileURL;
    });
    FUZZ_CHECK(ClipBuilder::fileURLs(blobs).size() <= fileBlobs, "more file URLs than blobs");

    for (const ContentBlob& blob : blobs) {
        const QString text = QString::fromUtf8(blob.data);
        checkExcerpt(text);
        checkShortened(text);
        ClipBuilder::isURL(text);
        ClipBuilder::looksLikeCodeOrURL(text);
    }
    return 0;
}
