pragma Singleton
import QtQuick
import Glintfold.Ui

// The program's named colours: its own accent, and the roles of the application's palette that follow
// the light or dark appearance.
QtObject {
    readonly property color accent: ButtonRules.accent
    readonly property color windowBackground: SystemColors.window
    readonly property color cardBackground: SystemColors.base
    readonly property color hairline: Qt.rgba(SystemColors.windowText.r, SystemColors.windowText.g, SystemColors.windowText.b, 0.12)
    readonly property color primaryText: SystemColors.windowText
    readonly property color secondaryText: Qt.rgba(SystemColors.windowText.r, SystemColors.windowText.g, SystemColors.windowText.b, 0.62)
    readonly property color tertiaryText: Qt.rgba(SystemColors.windowText.r, SystemColors.windowText.g, SystemColors.windowText.b, 0.35)
    readonly property color quaternaryText: Qt.rgba(SystemColors.windowText.r, SystemColors.windowText.g, SystemColors.windowText.b, 0.2)
    // The system yellow of warnings and the permission banner; orange for refusals.
    readonly property color yellow: "#FFB800"
    readonly property color orange: "#F57C00"
    readonly property color destructive: "#E5372B"
    // The keyboard's focus: the system's highlight, apart from the accent of the selection.
    readonly property color focusRing: SystemColors.highlight
}
