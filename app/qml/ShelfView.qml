import QtQuick
import QtQuick.Layouts

// The whole panel: the top bar, the row of cards (or what to say when there is none) and,
// while the paste stack holds clips, the stack bar. Every effect goes through the view model
// or the panel controller.
Rectangle {
    id: shelf

    property var panel
    property var viewModel
    property var theme

    radius: 20
    color: Qt.rgba(shelf.theme.windowColor.r, shelf.theme.windowColor.g,
                   shelf.theme.windowColor.b, shelf.panel.translucent ? 0.9 : 1.0)
    border.width: 1
    border.color: Qt.rgba(shelf.theme.textColor.r, shelf.theme.textColor.g,
                          shelf.theme.textColor.b, 0.12)
    clip: true

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopBar {
            Layout.fillWidth: true
            panel: shelf.panel
            viewModel: shelf.viewModel
            theme: shelf.theme
        }
        ShelfRow {
            objectName: "shelfRow"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: shelf.viewModel.items.count > 0
            panel: shelf.panel
            viewModel: shelf.viewModel
            theme: shelf.theme
        }
        EmptyState {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: shelf.viewModel.items.count === 0
            emptyState: shelf.panel.emptyState
            theme: shelf.theme
        }
        StackBar {
            Layout.fillWidth: true
            visible: shelf.viewModel.stack.length > 0
            viewModel: shelf.viewModel
            theme: shelf.theme
        }
    }
}
