import QtQuick
import QtQuick.Controls.Fusion

// A pop-up picker over [{value, text}] entries; `picked` gives the value the user chose.
ComboBox {
    id: picker

    property int selectedIndex

    signal picked(var value)

    textRole: "text"
    valueRole: "value"
    currentIndex: picker.selectedIndex
    implicitWidth: 160
    onActivated: index => picker.picked(picker.valueAt(index))
}
