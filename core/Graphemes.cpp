#include "core/Graphemes.h"

#include <QList>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

// The first `limit` offsets strictly inside `text` where a character ends. The end of `text`
// is not one of them: `text` may be the prefix of a longer text.
QList<qsizetype> innerBoundaries(QStringView text, qsizetype limit) {
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    for (qsizetype at = finder.toNextBoundary();
         at > 0 && at < text.size() && boundaries.size() < limit; at = finder.toNextBoundary()) {
        boundaries.append(at);
    }
    return boundaries;
}

}  // namespace

namespace Graphemes {

qsizetype count(QStringView text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

QString truncated(const QString& text, qsizetype max) {
    if (max <= 0) {
        return {};
    }
    // Character boundaries inside a prefix are those of the whole text, so only a window is
    // segmented; it grows only for text with very long clusters (stacked combining marks).
    qsizetype window = max > text.size() / 4 ? text.size() : 4 * max;
    for (;; window = std::min(text.size(), 2 * window)) {
        const QStringView head = QStringView(text).left(window);
        const QList<qsizetype> boundaries = innerBoundaries(head, max);
        if (boundaries.size() == max) {
            return text.left(boundaries.back());
        }
        if (head.size() == text.size()) {
            return text;
        }
    }
}

}  // namespace Graphemes
