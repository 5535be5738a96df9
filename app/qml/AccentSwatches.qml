pragma ComponentBehavior: Bound

import QtQuick

// The accent colours in a row, 8 px apart; `general` is the General tab's state.
Row {
    id: swatches

    property var general
    property var theme

    spacing: 8

    Repeater {
        model: swatches.general ? swatches.general.accentSwatches : []

        AccentSwatch {
            theme: swatches.theme
            onChosen: accentId => swatches.general.chooseAccent(accentId)
        }
    }
}
