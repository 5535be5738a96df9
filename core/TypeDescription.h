#pragma once

#include <QString>
#include <optional>

// Readable names of clipboard type identifiers.
namespace TypeDescription {

// The name of `type`, its first letter upper-case: a fixed name for the type identifiers
// the core knows ("public.png" → "PNG image"), the shared MIME database's description for
// a known MIME type ("application/pdf" → "PDF document"; parameters after ";" are ignored),
// absent for anything else.
std::optional<QString> of(const QString& type);

}  // namespace TypeDescription
