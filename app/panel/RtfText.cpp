#include "app/panel/RtfText.h"

#include <QList>
#include <QSet>
#include <algorithm>
#include <cctype>

namespace RtfText {
namespace {

// Control words that open a group whose content is not text.
const QSet<QByteArray>& skippedDestinations() {
    // A word found here hides the current group, and nested groups copy that flag, so everything
    // up to the group's '}' is left out; the set is built once, on the first call.
    static const QSet<QByteArray> words{
        "fonttbl",
        "colortbl",
        "stylesheet",
        "info",
        "pict",
        "header",
        "headerl",
        "headerr",
        "headerf",
        "footer",
        "footerl",
        "footerr",
        "footerf",
        "object",
        "themedata",
        "datastore",
        "xmlnstbl",
        "listtable",
        "listoverridetable",
        "rsidtbl",
        "generator",
        "fldinst",
        "latentstyles",
        "colorschememapping",
        "filetbl",
        "revtbl",
        "pn",
        "listtext",
        "mmathPr",
    };
    return words;
}

// Windows-1252's characters for 0x80-0x9F; the other bytes are Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 up map to the character with the same code, so \'e9 gives U+00E9.
QChar fromCp1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? QChar(kCp1252High[byte - 0x80]) : QChar(byte);
}

// The -1 for a non-hex digit lets hexByte drop a malformed escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

struct Group {
    bool skip = false;
    int unicodeSkip = 1;  // \ucN: characters that stand in for each \uN
};

class Reader {
public:
    explicit Reader(QByteArrayView rtf) : rtf_(rtf) {}

    QString read() {
        // The base group stands for the content outside any braces; popping it ends the loop.
        groups_.append(Group());
        while (pos_ < rtf_.size() && text_.size() < maxChars && !groups_.isEmpty()) {
            const char c = rtf_[pos_++];
            if (c == '{') {
                // The size includes the base group, so 256 nested groups are read and the 257th
                // '{' stops reading, keeping the text so far.
                if (groups_.size() > maxDepth) {
                    break;
                }
                groups_.append(groups_.last());
            } else if (c == '}') {
                groups_.removeLast();
            } else if (c == '\\') {
                controlSymbol();
            } else if (c != '\r' && c != '\n') {
                put(QChar(static_cast<unsigned char>(c)));
            }
        }
        text_.truncate(std::min(text_.size(), maxChars));
        return text_;
    }

private:
    void put(QChar c) {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
        } else if (!groups_.last().skip) {
            text_.append(c);
        }
    }

    // Runs just after a backslash; a backslash that ends the input yields nothing. A letter starts
    // a control word; any other byte is a one-character symbol, and symbols not listed below are
    // dropped.
    void controlSymbol() {
        if (pos_ >= rtf_.size()) {
            return;
        }
        const char c = rtf_[pos_];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            controlWord();
            return;
        }
        ++pos_;
        switch (c) {
            case '\'':
                hexByte();
                break;
            // "\*" hides its group whatever control word follows, so unknown ignorable
            // destinations are left out as well.
            case '*':
                groups_.last().skip = true;
                break;
            case '~':
                put(QChar(0x00A0));
                break;
            case '_':
                put(QChar(0x2011));
                break;
            case '\r':
            case '\n':
                put(QLatin1Char('\n'));
                break;
            case '\\':
            case '{':
            case '}':
                put(QLatin1Char(c));
                break;
            default:
                break;
        }
    }

    void hexByte() {
        if (pos_ + 2 > rtf_.size()) {
            pos_ = rtf_.size();
            return;
        }
        const int high = hexValue(rtf_[pos_]);
        const int low = hexValue(rtf_[pos_ + 1]);
        pos_ += 2;
        if (high >= 0 && low >= 0) {
            put(fromCp1252(static_cast<unsigned char>(high * 16 + low)));
        }
    }

    // The word is letters only, then an optional '-' and digits, then one space that belongs to
    // the word: "\fs24 Hello" gives word "fs", parameter 24, and text "Hello".
    void controlWord() {
        const qsizetype start = pos_;
        while (pos_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[pos_]))) {
            ++pos_;
        }
        const QByteArray word = rtf_.sliced(start, pos_ - start).toByteArray();
        std::optional<long long> parameter;
        const qsizetype digits = pos_;
        if (pos_ < rtf_.size() && rtf_[pos_] == '-') {
            ++pos_;
        }
        // At most 12 bytes, the '-' included, so the value always fits a long long; a lone '-' is
        // consumed and gives no parameter.
        while (pos_ < rtf_.size() && pos_ - digits < 12 &&
               std::isdigit(static_cast<unsigned char>(rtf_[pos_]))) {
            ++pos_;
        }
        if (pos_ > digits) {
            bool ok = false;
            const long long value =
                rtf_.sliced(digits, pos_ - digits).toByteArray().toLongLong(&ok);
            parameter = ok ? std::optional(value) : std::nullopt;
        }
        if (pos_ < rtf_.size() && rtf_[pos_] == ' ') {
            ++pos_;
        }
        apply(word, parameter);
    }

    // Words not handled here, formatting among them, change nothing.
    void apply(const QByteArray& word, std::optional<long long> parameter) {
        if (word == "par" || word == "line" || word == "row") {
            emitBreak(QLatin1Char('\n'));
        } else if (word == "tab" || word == "cell") {
            emitBreak(QLatin1Char('\t'));
        } else if (word == "u" && parameter) {
            const long long code = *parameter < 0 ? *parameter + 65536 : *parameter;
            emitBreak(code >= 0 && code <= 0xFFFF ? QChar(char16_t(code)) : QChar(0xFFFD));
            pendingSkip_ = groups_.last().unicodeSkip;
        } else if (word == "uc" && parameter) {
            groups_.last().unicodeSkip = int(std::clamp(*parameter, 0LL, 8LL));
        } else if (word == "bin" && parameter) {
            // Skips that many bytes of binary data, a negative count counting as zero, never past
            // the end.
            pos_ = std::min(rtf_.size(), pos_ + qsizetype(std::max(*parameter, 0LL)));
        } else if (word == "emdash") {
            emitBreak(QChar(0x2014));
        } else if (word == "endash") {
            emitBreak(QChar(0x2013));
        } else if (word == "bullet") {
            emitBreak(QChar(0x2022));
        } else if (skippedDestinations().contains(word)) {
            groups_.last().skip = true;
        }
    }

    // A character a control word stands for; the characters that stand in for a \uN are
    // plain characters or \'hh, never control words.
    void emitBreak(QChar c) {
        pendingSkip_ = 0;
        put(c);
    }

    // A view only: the caller's bytes must stay alive while read runs.
    QByteArrayView rtf_;
    qsizetype pos_ = 0;
    QList<Group> groups_;
    int pendingSkip_ = 0;
    QString text_;
};

}  // namespace

std::optional<QString> plainText(QByteArrayView rtf) {
    // The prefix test is case-sensitive; a document that matches can still give an empty string.
    if (!rtf.startsWith("{\\rtf")) {
        return std::nullopt;
    }
    return Reader(rtf).read();
}

}  // namespace RtfText
