/*
 * Formats a byte count through ByteCountFormatter in English or C, and through QLocale otherwise,
 * with decimals chosen by size.
 */
#include "app/common/FileSizeText.h"

#include "core/ByteCountFormatter.h"

namespace {

constexpr uint64_t kMegabyte = 1'000'000;
constexpr uint64_t kGigabyte = 1'000'000'000;

int decimals(int64_t bytes) {
    // Negating in unsigned arithmetic keeps INT64_MIN from overflowing; the sign does not change
    // the decimals.
    const uint64_t magnitude = bytes < 0 ? 0 - static_cast<uint64_t>(bytes) : uint64_t(bytes);
    if (magnitude >= kGigabyte) {
        return 2;
    }
    // For example 999 bytes gets no decimals, 1,500,000 gets one and 2,000,000,000 gets two.
    return magnitude >= kMegabyte ? 1 : 0;
}

}  // namespace

QString FileSizeText::text(int64_t bytes, const QLocale& locale) {
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) {
        return ByteCountFormatter::fileString(bytes);
    }
    return locale.formattedDataSize(bytes, decimals(bytes), QLocale::DataSizeSIFormat);
}
