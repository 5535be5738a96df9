import QtQuick

// The history panel's content: the shelf, grown into place by the opening spring the panel
// controller drives.
Item {
    id: root

    required property var panel
    required property var viewModel
    required property var theme

    ShelfView {
        id: shelf
        anchors.fill: parent
        panel: root.panel
        viewModel: root.viewModel
        theme: root.theme
        scale: root.panel.contentScale
        transformOrigin: Item.Top
    }
}
