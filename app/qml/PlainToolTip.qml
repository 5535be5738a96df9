import QtQuick
import QtQuick.Controls.Basic

// A tooltip whose text is shown as it is, never read as markup: it may carry a clip's
// title or an app's id.
ToolTip {
    id: tip

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.palette.toolTipText
    }
}
