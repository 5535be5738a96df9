#pragma once

// Copied text for the benchmarks that encode, decode and merge histories.
#include <QLatin1Char>
#include <QRandomGenerator>
#include <QString>
#include <iterator>

namespace BenchText {

// Text of `bytes` bytes or a little more: words, some accented, with line breaks, tabs,
// quotes and slashes so that escaping is exercised.
inline QString prose(QRandomGenerator& random, qsizetype bytes) {
    static const char* const words[] = {"the",  "clipboard", "naïve",   "history", "café",
                                        "sync", "folder",    "\t",      "value",   "über",
                                        "\n",   "quote\"",   "path/to", "a"};
    QString text;
    while (text.size() < bytes) {
        text += QString::fromUtf8(words[random.bounded(int(std::size(words)))]);
        text += QLatin1Char(' ');
    }
    return text;
}

// The length of a copy as people make them: most are short, some are paragraphs, a few
// are whole documents.
inline qsizetype realisticLength(QRandomGenerator& random) {
    const int roll = random.bounded(100);
    if (roll < 60) {
        return random.bounded(20, 200);
    }
    if (roll < 90) {
        return random.bounded(200, 4096);
    }
    return random.bounded(4096, 65536);
}

}  // namespace BenchText
