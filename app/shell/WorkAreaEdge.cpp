/*
 * Compares the work area's edges with the screen's in a fixed order and puts the anchor on the
 * first edge that is drawn inward.
 */
#include "app/shell/WorkAreaEdge.h"

namespace WorkAreaEdge {

QRect anchor(const QRect& screen, const QRect& workArea) {
    const QPoint lowerRight = workArea.bottomRight();
    // Example: a 1920×1080 screen with a 32-pixel bottom panel has a work-area bottom of 1047, so
    // the anchor is the pixel at (1919, 1047).
    if (workArea.bottom() < screen.bottom())
        return {lowerRight.x(), workArea.bottom(), 1, 1};
    if (workArea.top() > screen.top())
        return {lowerRight.x(), workArea.top(), 1, 1};
    if (workArea.right() < screen.right())
        return {workArea.right(), lowerRight.y(), 1, 1};
    if (workArea.left() > screen.left())
        return {workArea.left(), lowerRight.y(), 1, 1};
    return {workArea.center().x(), workArea.bottom(), 1, 1};
}

}  // namespace WorkAreaEdge
