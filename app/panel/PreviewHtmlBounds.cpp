/*
 * Decides in one scan whether HTML is small enough to lay out. At each '<' the bytes since the
 * previous '<' are added to `work`, shifted left by the table depth. For "ab<table>xyz</table>"
 * the scan adds 2 at depth 0, then 10 at depth 1, giving 20, and the 8 bytes after the last '<' at
 * depth 0, for 30 in all.
 */
#include "app/panel/PreviewHtmlBounds.h"

#include <algorithm>

namespace PreviewHtmlBounds {
namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isNameEnd(char c) {
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Whether the tag name starting at `at` is `name` (lower case) and ends there.
bool namesTag(QByteArrayView html, qsizetype at, QByteArrayView name) {
    if (at + name.size() > html.size()) {
        return false;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (asciiLower(html[at + i]) != name[i]) {
            return false;
        }
    }
    // A name ends only at the end of the input or at '>', '/' or whitespace, so "<tables" and
    // "<tdx" are not counted.
    return at + name.size() == html.size() || isNameEnd(html[at + name.size()]);
}

}  // namespace

bool fitsLayout(QByteArrayView html) {
    if (html.size() > maxBytes) {
        return false;
    }
    int depth = 0;
    int cells = 0;
    qint64 work = 0;
    qsizetype from = 0;
    for (qsizetype at = html.indexOf('<'); at >= 0; at = html.indexOf('<', at + 1)) {
        // The bytes before this '<' sit at the depth in force before this tag changes it, so the
        // bytes of a "<table>" tag count at its outer depth.
        work += qint64(at - from) << depth;
        from = at;
        if (html.sliced(at).startsWith("<!--")) {
            const qsizetype end = html.indexOf("-->", at + 4);
            // An unclosed comment stops the scan. The rest of the input is then weighed at the
            // current depth by the final return.
            if (end < 0) {
                break;
            }
            // The next search starts at end + 3, just past "-->". The comment's bytes still count
            // as work because `from` stays at its start.
            at = end + 2;
        } else if (namesTag(html, at + 1, "table")) {
            if (++depth > maxTableDepth) {
                return false;
            }
        } else if (namesTag(html, at + 1, "/table")) {
            // An unmatched "</table>" keeps the depth at zero instead of going negative.
            depth = std::max(depth - 1, 0);
        } else if (namesTag(html, at + 1, "td") || namesTag(html, at + 1, "th")) {
            if (++cells > maxTableCells) {
                return false;
            }
        }
        if (work > maxLayoutWork) {
            return false;
        }
    }
    // The bytes after the last '<' count too, at the depth still open there.
    return work + (qint64(html.size() - from) << depth) <= maxLayoutWork;
}

}  // namespace PreviewHtmlBounds
