#pragma once

#include <cstdint>
#include <optional>

// How much unpinned history to keep: at most `maxCount` entries (a negative count keeps
// none) and, when `maxAgeDays` is 1 or more, none older than that many days.
struct RetentionPolicy {
    static constexpr int64_t defaultMaxCount = 500;  // the default "historyLimit"

    int64_t maxCount = defaultMaxCount;
    std::optional<int64_t> maxAgeDays;

    bool operator==(const RetentionPolicy&) const = default;
};
