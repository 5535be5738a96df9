import QtQuick
import QtQuick.Layouts

// The search capsule, the Recent/Pinned tabs and the gear menu.
Item {
    id: bar

    property var panel
    property var viewModel
    property var theme

    implicitHeight: 44

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 12

        SearchCapsule {
            Layout.fillWidth: true
            Layout.maximumWidth: 320
            panel: bar.panel
            viewModel: bar.viewModel
            theme: bar.theme
        }
        Item {
            Layout.fillWidth: true
        }
        FilterTabs {
            viewModel: bar.viewModel
            theme: bar.theme
        }
        GearMenu {
            panel: bar.panel
            viewModel: bar.viewModel
            theme: bar.theme
        }
    }
}
