#pragma once

#include <QByteArray>
#include <QStringView>

// The one JSON string escaper, shared by every JSON text Brimwell writes.
namespace JsonString {

// Whether "/" is written as "\/" (the command line's and the settings files' style) or
// as itself (the sync files').
enum class Solidus { plain, escaped };

// Appends `text` to `out` as a JSON string: quoted; quotation mark, backslash, backspace,
// form feed, newline, carriage return and tab as their two-character escapes; the other
// control characters as \u00XX (lowercase hex); U+FEFF as \ufeff; "/" as `solidus` says;
// everything else as UTF-8. A lone surrogate is written as "?", as QString::toUtf8 writes it;
// callers that must refuse one check with QStringView::isValidUtf16 first.
void append(QByteArray& out, QStringView text, Solidus solidus);

}  // namespace JsonString
