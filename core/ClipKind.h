#pragma once

#include <QString>
#include <optional>

// What a history entry is. Each case has a fixed name, which is how it is stored in the
// database, written to the command line's JSON and carried in sync files.
enum class ClipKind { text, richText, image, file, other };

namespace ClipKinds {

// The stored name of `kind`: "text", "richText", "image", "file" or "other".
QString rawValue(ClipKind kind);

// The kind whose name is exactly `name` (case-sensitive); none for any other string.
std::optional<ClipKind> fromRawValue(const QString& name);

}  // namespace ClipKinds
