import QtQuick
import QtQuick.Controls.Basic

// A menu as wide as its widest shown entry needs, so that no entry is cut off in a language
// with longer words; never narrower than the style's own menu.
Menu {
    id: menu

    width: {
        let widest = implicitBackgroundWidth + leftInset + rightInset;
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i);
            if (entry && entry.visible) {
                widest = Math.max(widest, entry.implicitWidth + leftPadding + rightPadding);
            }
        }
        return widest;
    }
}
