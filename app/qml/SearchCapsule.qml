import QtQuick
import QtQuick.Controls.Basic

// The search field in its capsule, bound to the view model's query. It takes the keyboard
// at every opening of the panel.
Rectangle {
    id: capsule

    property var panel
    property var viewModel
    property var theme

    implicitHeight: 28
    radius: 14
    color: Qt.rgba(capsule.theme.textColor.r, capsule.theme.textColor.g,
                   capsule.theme.textColor.b, 0.07)

    MagnifierIcon {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        color: capsule.theme.secondaryTextColor
    }
    TextField {
        id: field
        objectName: "searchField"
        anchors.left: icon.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        padding: 0
        background: null
        font.pixelSize: 13
        color: capsule.theme.textColor
        placeholderText: qsTr("Search clipboard")
        Accessible.name: qsTr("Search clipboard")
        placeholderTextColor: capsule.theme.secondaryTextColor
        text: capsule.viewModel.query
        onTextEdited: capsule.viewModel.query = text
    }
    Connections {
        target: capsule.panel
        function onOpened() {
            field.forceActiveFocus();
        }
    }
}
