#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// The text of an RTF document, for showing it: paragraphs, line breaks and tabs kept,
// formatting, tables of fonts, colours and styles, pictures, fields' instructions and
// ignorable destinations left out. Bytes given as \'hh are read as Windows-1252 (the default
// code page) and \uN as Unicode. The input is untrusted: nesting deeper than `maxDepth`
// stops the reading there, and the text is cut after `maxChars` characters.
namespace RtfText {

inline constexpr int maxDepth = 256;
inline constexpr qsizetype maxChars = 256 * 1024;

// None when `rtf` does not start with "{\rtf".
std::optional<QString> plainText(QByteArrayView rtf);

}  // namespace RtfText
