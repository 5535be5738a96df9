#pragma once

#include <QRect>

// Where the panel and the toasts open when the tray tells no position (a StatusNotifierItem
// host gives none): beside the desktop's own panel, found as the edge of the screen that the
// work area leaves out.
namespace WorkAreaEdge {

// A one-pixel anchor on `workArea`'s edge where it is reduced against `screen`: at the right
// end of a top or bottom edge, at the lower end of a left or right one; the bottom edge
// first, then top, right and left. With no edge reduced, the middle of the bottom edge.
QRect anchor(const QRect& screen, const QRect& workArea);

}  // namespace WorkAreaEdge
