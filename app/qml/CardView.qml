import QtQuick

// One clip as a card on the shelf. The shelf creates one per row of the view model's
// `items`; the model's roles arrive as required properties, and the shelf sets
// `viewModel`, `theme` and `reduceMotion`. The card keeps no state of its own: hover,
// selection, stack and Ctrl come from the view model, and pointer actions go to it.
Item {
    id: card

    required property int index
    required property var clipId
    required property string title
    required property string subtitle
    required property string kind
    required property string appName
    required property bool pinned
    required property string relativeTime
    required property string thumbnailSource
    required property string appIconSource
    required property int fileCount
    required property string bodyText
    required property bool looksLikeCode
    required property bool isURL
    required property string tag
    required property bool hasRecognizedText
    required property string shortcutBadge
    required property string accessibleName

    // The HistoryViewModel and the ThemeController.
    property var viewModel
    property var theme
    property bool reduceMotion

    readonly property bool selected: !!viewModel && viewModel.selectedID == clipId
    readonly property bool hovered: !!viewModel && viewModel.hoveredID == clipId
    readonly property int stackPosition: !!viewModel ? viewModel.stack.indexOf(clipId) : -1
    readonly property bool dark: !!theme && theme.isDark
    readonly property color accentColor: !!theme ? theme.accentColor : "#0a84ff"
    readonly property color primaryColor: !!theme ? theme.textColor : "black"
    readonly property color secondaryColor: !!theme ? theme.secondaryTextColor : "gray"

    width: 200
    height: 150
    focus: card.selected
    Accessible.role: Accessible.ListItem
    Accessible.name: card.accessibleName
    // Read after the name: pinned, the place in the paste stack and the Ctrl-digit.
    Accessible.description: {
        let details = card.pinned ? qsTr("pinned") : "";
        if (card.stackPosition >= 0)
            details += (details.length > 0 ? ", " : "")
                    + qsTr("number %1 in the paste stack").arg(card.stackPosition + 1);
        if (card.shortcutBadge.length > 0)
            details += (details.length > 0 ? ", " : "") + card.shortcutBadge;
        return details;
    }
    Accessible.selected: card.selected
    Accessible.focusable: true
    Accessible.onPressAction: card.viewModel.activate(card.clipId, false)

    CardShadow {
        anchors.fill: face
        scale: face.scale
        transform: Translate {
            y: lift.y
        }
        strength: card.selected || card.hovered ? 0.18 : 0.10
        blur: card.hovered ? 8 : 5
        offsetY: card.hovered ? 4 : 2

        Behavior on strength {
            enabled: !card.reduceMotion
            NumberAnimation {
                duration: 220
                easing.type: Easing.OutQuad
            }
        }
        Behavior on blur {
            enabled: !card.reduceMotion
            NumberAnimation {
                duration: 220
                easing.type: Easing.OutQuad
            }
        }
        Behavior on offsetY {
            enabled: !card.reduceMotion
            NumberAnimation {
                duration: 220
                easing.type: Easing.OutQuad
            }
        }
    }

    Item {
        id: face

        objectName: "face"
        anchors.fill: parent
        scale: card.selected ? 1.025 : 1
        transform: Translate {
            id: lift

            y: card.hovered ? -2 : 0

            // Hover: a spring of 0.22 s response and 0.8 damping settles in about 0.18 s
            // with 1.5% overshoot.
            Behavior on y {
                enabled: !card.reduceMotion
                NumberAnimation {
                    duration: 220
                    easing.type: Easing.OutBack
                    easing.overshoot: 0.7
                }
            }
        }

        // Selection: a spring of 0.26 s response and 0.7 damping settles in about 0.24 s
        // with 4.6% overshoot.
        Behavior on scale {
            enabled: !card.reduceMotion
            NumberAnimation {
                duration: 260
                easing.type: Easing.OutBack
                easing.overshoot: 1.2
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: card.dark ? Qt.rgba(0, 0, 0, 0.30) : Qt.rgba(1, 1, 1, 0.70)
        }

        Item {
            id: preview

            width: 200
            height: 122
            clip: true

            CardTextBody {
                anchors.fill: parent
                visible: card.kind === "text" || card.kind === "richText"
                text: card.bodyText
                code: card.looksLikeCode
                link: card.isURL
                tag: card.tag
                primaryColor: card.primaryColor
                secondaryColor: card.secondaryColor
            }

            CardImageBody {
                id: imageBody

                anchors.fill: parent
                visible: card.kind === "image"
                thumbnailSource: visible ? card.thumbnailSource : ""
                subtitle: card.subtitle
                hasRecognizedText: card.hasRecognizedText
                secondaryColor: card.secondaryColor
            }

            CardFileBody {
                anchors.fill: parent
                visible: card.kind === "file"
                thumbnailSource: visible ? card.thumbnailSource : ""
                title: card.title
                subtitle: card.subtitle
                fileCount: card.fileCount
                primaryColor: card.primaryColor
                secondaryColor: card.secondaryColor
            }

            CardOtherBody {
                anchors.fill: parent
                visible: card.kind === "other"
                thumbnailSource: visible ? card.thumbnailSource : ""
                bodyText: card.bodyText
                code: card.looksLikeCode
                link: card.isURL
                tag: card.tag
                title: card.title
                appIconSource: visible ? card.appIconSource : ""
                primaryColor: card.primaryColor
                secondaryColor: card.secondaryColor
            }
        }

        CardFooter {
            objectName: "footer"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 28
            appIconSource: card.appIconSource
            appName: card.appName
            detail: card.kind === "image" ? card.subtitle : ""
            pinned: card.pinned
            relativeTime: card.relativeTime
            primaryColor: card.primaryColor
            secondaryColor: card.secondaryColor
        }

        Rectangle {
            objectName: "selectionRing"
            anchors.fill: parent
            radius: 14
            color: "transparent"
            border.width: 2
            border.color: card.selected ? card.accentColor : "transparent"
        }

        CardShortcutBadge {
            objectName: "shortcutBadge"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            text: card.shortcutBadge
            Accessible.ignored: true
            shown: !!card.viewModel && card.viewModel.commandHeld
            color: card.accentColor
            reduceMotion: card.reduceMotion
        }

        CardStackBadge {
            objectName: "stackBadge"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.margins: 8
            position: card.stackPosition
            Accessible.ignored: true
            color: card.accentColor
            reduceMotion: card.reduceMotion
        }
    }

    MouseArea {
        id: pointer

        objectName: "pointer"

        // Set while a drag is under way, so that its release is no click.
        property bool dragging
        property point pressedAt
        // The recognised-text badge's tooltip while the pointer is on it.
        readonly property string badgeTip: {
            const point = imageBody.mapFromItem(pointer, mouseX, mouseY);
            return imageBody.tipAt(point.x, point.y);
        }

        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onEntered: {
            if (card.viewModel)
                card.viewModel.hoveredID = card.clipId;
        }
        // Another card may have taken the hover already; only this card's own hover ends.
        onExited: {
            if (card.viewModel && card.viewModel.hoveredID == card.clipId)
                card.viewModel.hoveredID = null;
        }
        onPressed: mouse => {
            dragging = false;
            pressedAt = Qt.point(mouse.x, mouse.y);
        }
        onPositionChanged: mouse => {
            if (!pressed || dragging || !(pressedButtons & Qt.LeftButton))
                return;
            const distance = Math.max(Math.abs(mouse.x - pressedAt.x), Math.abs(mouse.y - pressedAt.y));
            if (distance >= Application.styleHints.startDragDistance && card.viewModel) {
                dragging = true;
                card.viewModel.startDrag(card.clipId);
                // The drag's own event loop took the release: end the press here.
                enabled = false;
                enabled = true;
            }
        }
        onClicked: mouse => {
            if (dragging || !card.viewModel)
                return;
            if (mouse.button === Qt.RightButton)
                card.openContextMenu(mouse.x, mouse.y);
            else
                card.viewModel.activate(card.clipId, false);
        }

        PlainToolTip {
            objectName: "tip"
            visible: pointer.containsMouse && !pointer.pressed && text.length > 0
            delay: 800
            text: pointer.badgeTip.length > 0 ? pointer.badgeTip : card.title
        }
    }

    CardContextMenu {
        id: menu

        objectName: "contextMenu"
        onPasteChosen: card.viewModel.activate(card.clipId, false)
        onPastePlainTextChosen: card.viewModel.activate(card.clipId, true)
        onCopyPlainTextChosen: card.viewModel.copyPlainText(card.clipId)
        onToggleStackChosen: card.viewModel.toggleStack(card.clipId)
        onTogglePinChosen: card.viewModel.setPinned(card.clipId, !card.pinned)
        onDeleteChosen: card.viewModel.deleteItem(card.clipId)
    }

    // Opens the card's menu at (x, y), with the clip's stack and pin state as they are now.
    function openContextMenu(x: real, y: real) {
        menu.inStack = viewModel.isInStack(clipId);
        menu.pinned = pinned;
        menu.popup(card, x, y);
    }
}
