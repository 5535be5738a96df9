#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class IconTheme;

// File icons as the freedesktop icon theme shows them, drawn as PNG.
namespace FileIconRenderer {

// Side of the square icon drawn, in pixels.
inline constexpr int kIconSize = 128;

// A 128 x 128 PNG of the icon of the file at `path`, by its MIME type (from its contents and
// name): `theme`'s icon named by the type, else the type's generic icon, else (for a folder)
// "folder"; when the theme has none of them, a plain page or folder drawn here. Scaled to
// fit, centred, transparent around. None only when PNG encoding fails. Safe to call from any
// thread: it uses no QIcon.
std::optional<QByteArray> iconPNG(const IconTheme& theme, const QString& path);

}  // namespace FileIconRenderer
