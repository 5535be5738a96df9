import QtQuick
import QtQuick.Controls.Basic

// The actions on one card, in the order the card's secondary click lists them. The card
// says whether its clip is stacked and pinned when it opens the menu, and carries out what
// is chosen.
FittedMenu {
    id: menu

    property bool inStack
    property bool pinned

    signal pasteChosen
    signal pastePlainTextChosen
    signal copyPlainTextChosen
    signal toggleStackChosen
    signal togglePinChosen
    signal deleteChosen

    MenuItem {
        objectName: "paste"
        text: qsTr("Paste")
        onTriggered: menu.pasteChosen()
    }
    MenuItem {
        objectName: "pastePlainText"
        text: qsTr("Paste as Plain Text")
        onTriggered: menu.pastePlainTextChosen()
    }
    MenuItem {
        objectName: "copyPlainText"
        text: qsTr("Copy as Plain Text")
        onTriggered: menu.copyPlainTextChosen()
    }
    MenuSeparator {}
    MenuItem {
        objectName: "toggleStack"
        text: menu.inStack ? qsTr("Remove from Paste Stack") : qsTr("Add to Paste Stack")
        onTriggered: menu.toggleStackChosen()
    }
    MenuItem {
        objectName: "togglePin"
        text: menu.pinned ? qsTr("Unpin") : qsTr("Pin")
        onTriggered: menu.togglePinChosen()
    }
    MenuItem {
        objectName: "delete"
        text: qsTr("Delete")
        onTriggered: menu.deleteChosen()
    }
}
