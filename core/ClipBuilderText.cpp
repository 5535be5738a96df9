/*
 * Builds a title and sorts pasted text into plain text versus code or a link. shortened cuts a
 * text to at most titleLimit user-perceived characters and ends a cut text with an ellipsis.
 * excerpt uses it on the first line that has something other than whitespace. isURL accepts one
 * web or mail address with no spaces in it. looksLikeCodeOrURL treats a text as code when at least
 * half of its first few non-empty lines look like code. The helpers in the unnamed namespace split
 * a text into line views that point into the caller's string, which must outlive them.
 */
#include "core/ClipBuilder.h"

#include "core/Graphemes.h"

#include <QUrl>
#include <algorithm>
#include <array>

namespace {

// The number of non-empty lines that the code check looks at.
constexpr int kSampledLines = 8;
constexpr QChar kEllipsis(0x2026);

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
        case 0x000A:  // LF
        case 0x000B:  // VT
        case 0x000C:  // FF
        case 0x000D:  // CR (a CR LF pair only makes an empty line, which is dropped)
        case 0x0085:  // NEL
        case 0x2028:  // LINE SEPARATOR
        case 0x2029:  // PARAGRAPH SEPARATOR
            return true;
        default:
            return false;
    }
}

// The non-empty lines of `text`, at most `limit` of them, untrimmed.
QList<QStringView> lines(QStringView text, qsizetype limit) {
    QList<QStringView> result;
    qsizetype start = 0;
    // The loop also runs when i equals the size, so a last line with no break after it still
    // counts. For "a\n\nb": "a" is taken at index 1, the empty line at index 2 is dropped, and "b"
    // is taken at index 4.
    for (qsizetype i = 0; i <= text.size() && result.size() < limit; ++i) {
        if (i == text.size() || isLineBreak(text[i])) {
            if (i > start) {
                result.append(text.sliced(start, i - start));
            }
            start = i + 1;
        }
    }
    return result;
}

// An empty line also counts as blank.
bool isBlank(QStringView line) {
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
}

bool looksLikeCode(QStringView line) {
    static const std::array<QLatin1String, 6> markers{
        QLatin1String("{"),  QLatin1String("}"),  QLatin1String(";"),
        QLatin1String("=>"), QLatin1String("</"), QLatin1String("()"),
    };
    static const std::array<QLatin1String, 4> openings{
        QLatin1String("    "),
        QLatin1String("\t"),
        QLatin1String("$ "),
        QLatin1String("# "),
    };
    // A line counts as code if it holds any marker anywhere or starts with any opening. For
    // example "x = f();" counts because it holds both ";" and "()".
    return std::any_of(markers.begin(), markers.end(),
                       [&](QLatin1String marker) { return line.contains(marker); }) ||
           std::any_of(openings.begin(), openings.end(),
                       [&](QLatin1String opening) { return line.startsWith(opening); });
}

}  // namespace

QString ClipBuilder::shortened(const QString& text) {
    const QString head = Graphemes::truncated(text, titleLimit);
    // If truncation kept every code unit, the text already fits and is returned unchanged.
    if (head.size() == text.size()) {
        return text;
    }
    // One character is taken off to make room for the ellipsis, so the title is still titleLimit
    // characters long. With a limit of 5, "abcdefg" becomes "abcd…".
    return Graphemes::truncated(head, titleLimit - 1) + kEllipsis;
}

std::optional<QString> ClipBuilder::excerpt(const QString& text) {
    QStringView rest(text);
    while (!rest.isEmpty()) {
        const QList<QStringView> first = lines(rest, 1);
        // This is reached when all that is left is line breaks.
        if (first.isEmpty()) {
            return std::nullopt;
        }
        if (!isBlank(first.front())) {
            return shortened(first.front().toString().simplified());
        }
        // Skips past the blank line. The break after it stays at the front of rest, but lines()
        // drops the empty line it makes. For example, "  \n hi  there" gives "hi there".
        rest = rest.sliced(first.front().end() - rest.begin());
    }
    return std::nullopt;
}

bool ClipBuilder::isURL(const QString& text) {
    const QString trimmed = text.trimmed();
    // Whitespace inside the trimmed text means it is more than one address.
    if (std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isSpace(); })) {
        return false;
    }
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid()) {
        return false;
    }
    static const QStringList schemes{"http", "https", "ftp", "mailto"};
    // The scheme is compared in lower case, so "HTTPS" is accepted too.
    return schemes.contains(url.scheme().toLower());
}

bool ClipBuilder::looksLikeCodeOrURL(const QString& text) {
    const QString trimmed = text.trimmed();
    if (isURL(trimmed)) {
        return true;
    }
    const QList<QStringView> sample = lines(trimmed, kSampledLines);
    if (sample.isEmpty()) {
        return false;
    }
    const auto codeLines = std::count_if(sample.begin(), sample.end(), looksLikeCode);
    // For example, 3 code lines out of 6 sampled lines counts as code, since 6 ≥ 6. Three out of 7
    // does not.
    return 2 * codeLines >= sample.size();
}
