pragma ComponentBehavior: Bound

import QtQuick

// The lazy row of cards: snaps to a card's leading edge, follows the selection with the
// least movement, and starts at the first card on every opening and tab switch.
ListView {
    id: row

    property var panel
    property var viewModel
    property var theme

    orientation: ListView.Horizontal
    spacing: 16
    leftMargin: 20
    rightMargin: 20
    snapMode: ListView.SnapToItem
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    cacheBuffer: 432
    model: row.viewModel.items
    // Tab reaches the cards after the tabs and before the stack bar; the selected card then
    // holds the keyboard focus, so that a screen reader reads the card the arrows select.
    activeFocusOnTab: true
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Clips")

    // Centred across the row, so that the selected card's scale and the hover lift stay
    // inside the row's clip.
    delegate: CardView {
        y: Math.max(0, (row.height - height) / 2)
        viewModel: row.viewModel
        theme: row.theme
        reduceMotion: row.panel.reduceMotion
    }

    NumberAnimation {
        id: scroll
        target: row
        property: "contentX"
        duration: 150
        easing.type: Easing.OutQuad
    }

    function reveal(animated) {
        const index = row.viewModel.selectedIndex;
        if (index < 0)
            return;
        const target = row.panel.scrollTarget(index, row.contentX, row.width, row.count);
        scroll.stop();
        if (animated && !row.panel.reduceMotion) {
            scroll.to = target;
            scroll.start();
        } else {
            row.contentX = target;
        }
    }

    function toStart() {
        scroll.stop();
        row.contentX = -row.leftMargin;
    }

    Connections {
        target: row.viewModel
        function onSelectedIDChanged() {
            row.reveal(true);
        }
        function onReloaded() {
            if (row.viewModel.selectedIndex >= 0)
                row.reveal(false);
            else
                row.toStart();
        }
        function onFilterChanged() {
            row.toStart();
        }
    }
    Connections {
        target: row.panel
        function onOpened() {
            row.toStart();
        }
    }
}
