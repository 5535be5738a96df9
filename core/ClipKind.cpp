/*
 * Converts each ClipKind to its stored name and back using one table, so both directions always
 * agree.
 */
#include "core/ClipKind.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<ClipKind, const char*>, 5> kNames{{
    {ClipKind::text, "text"},
    {ClipKind::richText, "richText"},
    {ClipKind::image, "image"},
    {ClipKind::file, "file"},
    {ClipKind::other, "other"},
}};

}  // namespace

QString ClipKinds::rawValue(ClipKind kind) {
    for (const auto& [k, name] : kNames) {
        if (k == kind) {
            return QString::fromLatin1(name);
        }
    }
    // Reached only for a value outside the listed cases, such as one cast from an integer.
    return QStringLiteral("other");
}

std::optional<ClipKind> ClipKinds::fromRawValue(const QString& name) {
    for (const auto& [k, n] : kNames) {
        if (name == QLatin1String(n)) {
            return k;
        }
    }
    return std::nullopt;
}
