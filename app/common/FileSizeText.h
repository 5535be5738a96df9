#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

// A file's size as the windows show it, in decimal units (1 KB = 1000 bytes), in the words
// and digits of the user's language.
namespace FileSizeText {

// In English (and the C locale) exactly ByteCountFormatter's text ("12 bytes", "1.5 MB",
// "Zero KB"). In any other language `locale`'s digits, decimal separator and unit names,
// with as many decimals as the English text has at most: none for bytes and kB, one for MB,
// two from GB ("1,5 MB", "532 Bytes" in German).
QString text(int64_t bytes, const QLocale& locale = QLocale());

}  // namespace FileSizeText
