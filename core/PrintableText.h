#pragma once

#include <QString>

// Text from outside (clip titles, atom names, file names) made safe to print on one line of
// a terminal or a log: nothing in it can move the cursor, start an escape sequence, end the
// line or turn the direction of the text around.
namespace PrintableText {

// `text` with every control character written out: "\n", "\r" and "\t" as such, any other
// C0 or C1 control and DEL as "\xHH", the line and paragraph separators and the bidi
// embedding, override and isolate controls as "\uHHHH". Everything else, a backslash
// included, is kept as it is, so ordinary text prints unchanged.
QString escaped(const QString& text);

}  // namespace PrintableText
