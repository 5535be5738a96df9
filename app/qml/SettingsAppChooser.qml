pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import QtQuick.Window

// "Choose another app…": every installed application, to pick one whose copies are never
// saved. `privacy` is the Privacy tab's state; the list is read each time it opens.
Window {
    id: chooser

    property var privacy
    property var theme
    property var apps: []
    property string chosenId

    title: qsTr("Choose an App")
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    width: 380
    height: 420
    color: chooser.theme ? chooser.theme.windowColor : "white"

    onVisibleChanged: {
        if (!chooser.visible) {
            return;
        }
        chooser.apps = chooser.privacy.installedApps();
        chooser.chosenId = "";
        filter.text = "";
        filter.forceActiveFocus();
    }

    function confirm() {
        if (chooser.chosenId.length > 0) {
            chooser.privacy.add(chooser.chosenId);
            chooser.close();
        }
    }

    Shortcut {
        sequence: "Escape"
        onActivated: chooser.close()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 8

        Text {
            Layout.fillWidth: true
            text: qsTr("Choose an app whose copies Brimwell should never save.")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: chooser.theme ? chooser.theme.textColor : "black"
        }

        TextField {
            id: filter

            Layout.fillWidth: true
            placeholderText: qsTr("Search")
            Accessible.name: qsTr("Search apps")
        }

        ListView {
            id: list

            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: chooser.apps.filter(app => filter.text.length === 0
                                       || app.name.toLowerCase().indexOf(filter.text.toLowerCase()) >= 0)
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                id: appItem

                required property var modelData

                width: list.width
                text: appItem.modelData.name
                contentItem: Text {
                    text: appItem.text
                    textFormat: Text.PlainText
                    font: appItem.font
                    color: appItem.highlighted ? appItem.palette.highlightedText : appItem.palette.text
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
                highlighted: chooser.chosenId === appItem.modelData.appId
                onClicked: chooser.chosenId = appItem.modelData.appId
                onDoubleClicked: {
                    chooser.chosenId = appItem.modelData.appId;
                    chooser.confirm();
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight

            Button {
                text: qsTr("Cancel")
                onClicked: chooser.close()
            }

            Button {
                text: qsTr("Ignore")
                enabled: chooser.chosenId.length > 0
                highlighted: true
                onClicked: chooser.confirm()
            }
        }
    }
}
