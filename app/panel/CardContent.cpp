#include "app/panel/CardContent.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

namespace {

// Blanks and line breaks, as trimming removes them.
bool isBlank(QChar c) {
    return c.isSpace();
}

// Grapheme boundaries are looked for in at most this many UTF-16 units per character kept,
// so that a long clip costs no more than a short one.
constexpr qsizetype kUnitsPerCharacter = 16;

// `text` trimmed and cut to `limit` grapheme clusters, without copying or scanning more of a
// long text than is kept. Text of unusually long clusters may keep fewer characters, never a
// part of one.
QString trimmedPrefix(const QString& text, qsizetype limit) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isBlank(text.at(end - 1))) {
        --end;
    }
    const QStringView kept = QStringView(text).mid(begin, end - begin);
    const QStringView window = kept.left(limit * kUnitsPerCharacter);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, window.data(), window.size());
    qsizetype cut = 0;
    for (qsizetype count = 0; count < limit; ++count) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0 || (next == window.size() && window.size() < kept.size())) {
            break;
        }
        cut = next;
    }
    return kept.left(cut).toString();
}

}  // namespace

namespace CardContent {

QString bodyText(const ClipItem& item) {
    const QString text = trimmedPrefix(item.text.value_or(QString()), bodyTextLimit);
    const bool textKind = item.kind == ClipKind::text || item.kind == ClipKind::richText;
    if (text.isEmpty() && textKind && !item.text) {
        return trimmedPrefix(item.title, bodyTextLimit);
    }
    return text;
}

QString tag(const ClipItem& item) {
    switch (item.kind) {
        case ClipKind::richText:
            return item.subtitle.isEmpty() ? QCoreApplication::translate("CardContent", "RTF")
                                           : item.subtitle;
        case ClipKind::other:
            return item.subtitle;
        case ClipKind::text:
        case ClipKind::image:
        case ClipKind::file:
            return {};
    }
    return {};
}

bool hasRecognizedText(const ClipItem& item) {
    return item.ocrText && !item.ocrText->isEmpty();
}

QString shortcutBadge(int index) {
    if (index < 0 || index >= shortcutBadgeCount) {
        return {};
    }
    return QCoreApplication::translate("CardContent", "Ctrl+%1").arg(index + 1);
}

}  // namespace CardContent
