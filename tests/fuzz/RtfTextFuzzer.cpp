// RTF comes from any app that copies rich text, and the preview reads it.
//
// Asserted for every input:
// - a document not starting with "{\rtf" gives no text, and one that does always gives text;
// - the text is never longer than `maxChars`;
// - reading twice gives the same text.
#include "app/panel/RtfText.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView rtf(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> text = RtfText::plainText(rtf);
    FUZZ_CHECK(text.has_value() == rtf.startsWith("{\\rtf"),
               "a document was read or refused against its header");
    if (!text) {
        return 0;
    }
    FUZZ_CHECK(text->size() <= RtfText::maxChars, "the text is longer than its bound");
    FUZZ_CHECK(RtfText::plainText(rtf) == text, "two readings differ");
    return 0;
}
