#pragma once

#include <QString>
#include <QStringView>

// Counting and cutting text by user-perceived characters (extended grapheme clusters), so
// that a flag, an emoji sequence or a letter with combining marks is one character and is
// never split.
namespace Graphemes {

// The number of user-perceived characters in `text`.
qsizetype count(QStringView text);

// The first `max` user-perceived characters of `text`; all of `text` when it has no more
// than that, none when `max` is zero or less. Only the head of a long text is segmented.
QString truncated(const QString& text, qsizetype max);

}  // namespace Graphemes
