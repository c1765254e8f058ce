import QtQuick
import QtQuick.Controls.Basic
import Glintfold.Ui

// Every setting in one grouped form: capture, right after capture, saving, PDF. Each control writes
// through the model, which stores and applies the change at once.
ApplicationWindow {
    id: window
    title: "Glintfold 설정"
    width: 540
    // The whole form where it fits; on a small screen (or one of several, which the desktop's figure
    // does not tell apart) at most 720 tall, with a scroll bar that stays in sight.
    height: Math.min(form.implicitHeight + 40 + mainMenu.implicitHeight,
                     Screen.desktopAvailableHeight - 80, 720)
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Dialog
    color: Theme.windowBackground
    menuBar: MainMenu { id: mainMenu }

    readonly property string takenWarning: "다른 프로그램이 이미 사용하고 있는 단축키여서 등록하지 못했습니다. 다른 조합을 지정해 주세요."

    // A recording never outlives the window: the hotkeys are registered again. Closing the window
    // (Ctrl+W too) is leaving the prefix field: what was typed is kept.
    // Opened again, the window starts at its top with the keyboard on the first control: an old
    // focus, out of sight, would take the first Space (and switch something off unseen).
    onVisibleChanged: {
        if (!visible) {
            Views.settings.captureRecorder.stop()
            Views.settings.clipboardRecorder.stop()
            prefixField.commit()
            return
        }
        (scroller.contentItem as Flickable).contentY = 0
        captureRecorderControl.takeFocus()
    }
    // The control the keyboard moves to is scrolled into sight.
    onActiveFocusItemChanged: if (activeFocusItem) showControl(activeFocusItem)
    function showControl(item: Item) {
        const flick = scroller.contentItem as Flickable
        const at = item.mapToItem(form, 0, 0)
        // Not in the form (the menu bar): nothing to show.
        if (at.x < 0 || at.y < 0 || at.y > form.height)
            return
        const top = at.y + form.y - 12
        const bottom = top + item.height + 24
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(Math.max(0, flick.contentHeight - flick.height), bottom - flick.height)
    }
    // Escape closes the window, as a dialog's does (a recording takes it first, to cancel).
    Shortcut {
        sequence: "Escape"
        onActivated: window.close()
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        // The form is as wide as the window: a sideways scroll bar would only lie unseen along the
        // bottom edge, taking the clicks meant for the controls there.
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        Column {
            id: form
            objectName: "settingsView"
            x: 20
            y: 20
            width: 500
            spacing: 18
            bottomPadding: 20

            // A click on empty form space ends an edit, as leaving the field does.
            TapHandler { onTapped: form.forceActiveFocus() }

            FormNote {
                objectName: "storeError"
                visible: text !== ""
                warning: true
                text: Views.settings.storeError
            }

            FormSection {
                title: "캡처"
                FormRow {
                    title: "단축키"
                    HotkeyRecorderButton {
                        id: captureRecorderControl
                        objectName: "captureRecorder"
                        recorder: Views.settings.captureRecorder
                    }
                }
                FormNote {
                    objectName: "hotkeyWarning"
                    visible: Views.settings.hotkeyWarning
                    warning: true
                    text: window.takenWarning
                }
                FormNote {
                    objectName: "hotkeyTrigger"
                    visible: text !== ""
                    text: Views.settings.hotkeyTrigger
                }
                FormNote {
                    objectName: "functionKeyHint"
                    visible: Views.settings.functionKeyHint
                    text: "노트북 키보드에서는 F1, F2가 밝기나 소리 키로 먼저 동작해 Fn 키와 함께 눌러야 할 수 있습니다. Fn Lock(대개 Fn+Esc)을 켜면 단독으로 동작합니다."
                }
                FormRow {
                    title: "클립보드 복사 단축키"
                    description: "캡처한 화면을 파일로 쌓지 않고 클립보드에만 복사합니다. 바로 Ctrl+V로 붙여 넣을 수 있습니다."
                    HotkeyRecorderButton {
                        objectName: "clipboardRecorder"
                        recorder: Views.settings.clipboardRecorder
                    }
                }
                FormNote {
                    objectName: "clipboardHotkeyWarning"
                    visible: Views.settings.clipboardHotkeyWarning
                    warning: true
                    text: window.takenWarning
                }
                FormNote {
                    objectName: "clipboardHotkeyTrigger"
                    visible: text !== ""
                    text: Views.settings.clipboardHotkeyTrigger
                }
                FormButton {
                    objectName: "configureHotkeys"
                    visible: Views.settings.canConfigureHotkeys
                    text: "데스크톱 단축키 설정 열기"
                    onClicked: Views.settings.configureHotkeys()
                }
                // No global hotkeys on this desktop: the keys are bound in its own settings.
                Column {
                    objectName: "hotkeysUnavailable"
                    visible: Views.settings.hotkeysUnavailableHint !== ""
                    width: parent.width
                    spacing: 6
                    bottomPadding: 8
                    FormNote {
                        text: Views.settings.hotkeysUnavailableHint
                    }
                    Rectangle {
                        width: parent.width
                        height: bindingLines.implicitHeight + 16
                        radius: 6
                        color: Theme.cardBackground
                        border.color: Theme.hairline
                        TextEdit {
                            id: bindingLines
                            objectName: "hotkeyBindingLines"
                            x: 8
                            y: 8
                            width: parent.width - 16
                            readOnly: true
                            selectByMouse: true
                            text: Views.settings.hotkeyBindingLines
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.WrapAnywhere
                            font.family: "monospace"
                            font.pixelSize: 11
                            color: Theme.primaryText
                        }
                    }
                    FormButton {
                        objectName: "copyBindingLines"
                        text: "복사"
                        onClicked: Views.settings.copyBindingLines()
                    }
                }
                FormRow {
                    title: "캡처 범위"
                    SegmentedControl {
                        objectName: "settingsMode"
                        segments: ["전체 화면", "지정 영역"]
                        currentIndex: Views.header.regionMode ? 1 : 0
                        onChosen: index => Views.header.setRegionMode(index === 1)
                    }
                }
                FormRow {
                    objectName: "displayRow"
                    visible: Views.settings.choosesDisplay
                    height: visible ? implicitHeight : 0
                    title: "전체 화면 디스플레이"
                    PopupChoice {
                        objectName: "displayChoice"
                        choices: Views.settings.displayChoices
                        currentIndex: Views.settings.displayChoice
                        onActivated: index => Views.settings.displayChoice = index
                    }
                }
                FormNote {
                    objectName: "displayMissingHint"
                    visible: Views.settings.choosesDisplay && Views.picker.missing
                    text: Views.picker.missingNote
                }
                FormRow {
                    title: "지정 영역"
                    Row {
                        spacing: 8
                        Text {
                            objectName: "regionText"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            anchors.verticalCenter: parent.verticalCenter
                            text: Views.settings.regionText
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.secondaryText
                        }
                        FormButton {
                            objectName: "regionButton"
                            text: Views.settings.regionButtonText
                            Accessible.description: "지정 영역을 화면에서 새로 고릅니다. 지금: " + Views.settings.regionText
                            onClicked: Views.header.beginRegionSelection()
                        }
                    }
                }
            }

            FormSection {
                title: "캡처한 직후"
                FormRow {
                    title: "화면 구석에 미리보기 표시"
                    description: "끄면 화면에 아무것도 표시하지 않고 바로 다음 캡처로 넘어갑니다."
                    ToggleSwitch {
                        objectName: "previewSwitch"
                        checked: Views.settings.showPreviewAfterCapture
                        onToggled: Views.settings.showPreviewAfterCapture = checked
                    }
                }
                FormRow {
                    title: "클립보드에도 복사"
                    description: Views.settings.copyDescription
                    ToggleSwitch {
                        objectName: "copySwitch"
                        checked: Views.settings.copyToClipboardOnCapture
                        onToggled: Views.settings.copyToClipboardOnCapture = checked
                    }
                }
                FormRow {
                    title: "셔터 소리 재생"
                    ToggleSwitch {
                        objectName: "soundSwitch"
                        checked: Views.settings.playSound
                        onToggled: Views.settings.playSound = checked
                    }
                }
            }

            FormSection {
                title: "저장"
                FormRow {
                    title: "저장 폴더"
                    Row {
                        spacing: 8
                        Text {
                            objectName: "saveDirectory"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text // the whole path, also where it is cut short on screen
                            width: Math.min(implicitWidth, 260)
                            anchors.verticalCenter: parent.verticalCenter
                            text: Views.settings.saveDirectory
                            textFormat: Text.PlainText
                            elide: Text.ElideLeft
                            font.pixelSize: 12
                            color: Theme.secondaryText
                            HoverHandler { id: pathHover }
                            ToolTip.text: Views.settings.saveDirectory
                            ToolTip.visible: pathHover.hovered
                            ToolTip.delay: 600
                        }
                        FormButton {
                            objectName: "saveDirectoryButton"
                            text: "변경…"
                            Accessible.description: "저장 폴더를 바꿉니다. 지금: " + Views.settings.saveDirectory
                            onClicked: Views.header.chooseSaveDirectory()
                        }
                    }
                }
                FormRow {
                    title: "캡처 폴더"
                    PopupChoice {
                        objectName: "subfolderChoice"
                        choices: Views.settings.subfolderChoices
                        currentIndex: Views.settings.subfolderChoice
                        onActivated: index => Views.settings.subfolderChoice = index
                    }
                }
                FormRow {
                    FormButton {
                        objectName: "newFolderButton"
                        text: "새 폴더…"
                        Accessible.description: "저장 폴더 안에 캡처 폴더를 새로 만들어 그곳에 캡처합니다"
                        onClicked: Views.header.promptNewFolder()
                    }
                }
                FormRow {
                    title: "이미지 형식"
                    PopupChoice {
                        objectName: "imageFormat"
                        choices: ["PNG (무손실)", "JPEG (작은 용량)"]
                        currentIndex: Views.settings.imageFormat
                        onActivated: index => Views.settings.imageFormat = index
                    }
                }
                FormRow {
                    title: "파일 이름"
                    PrefixField { id: prefixField }
                }
            }

            FormSection {
                title: "PDF"
                FormRow {
                    title: "페이지 크기"
                    PopupChoice {
                        objectName: "settingsPdfPageMode"
                        choices: ["이미지 크기 그대로", "A4 용지에 맞춤"]
                        currentIndex: Views.settings.pdfPageMode
                        onActivated: index => Views.settings.pdfPageMode = index
                    }
                }
                FormRow {
                    title: "검색 가능한 PDF"
                    description: Views.search.readsText
                                 ? "읽어 낸 글자를 보이지 않는 텍스트로 얹습니다. 그림은 그대로이고, PDF에서 찾고 복사할 수 있습니다."
                                 : "텍스트 인식을 켜야 쓸 수 있습니다."
                    ToggleSwitch {
                        objectName: "settingsSearchablePdf"
                        enabled: Views.search.readsText
                        checked: Views.settings.searchablePdf && Views.search.readsText
                        onToggled: Views.settings.searchablePdf = checked
                    }
                }
            }

            FormSection {
                title: "텍스트 인식"
                FormRow {
                    title: "텍스트 인식"
                    description: Views.search.textModelsInstalled
                                 ? "캡처 안의 한국어와 영어를 틈틈이 읽어 두어 보관함에서 찾을 수 있게 합니다. 읽은 글자는 이 컴퓨터의 캐시 폴더(~/.cache/glintfold)에만 둡니다."
                                 : Views.search.unavailableText
                    ToggleSwitch {
                        objectName: "textRecognitionSwitch"
                        enabled: Views.search.textModelsInstalled
                        checked: Views.settings.textRecognition && Views.search.textModelsInstalled
                        onToggled: Views.settings.textRecognition = checked
                    }
                }
            }

            FormSection {
                title: "시작"
                FormRow {
                    title: "로그인할 때 시작"
                    description: "로그인하면 Glintfold가 트레이에서 캡처를 기다립니다."
                    ToggleSwitch {
                        objectName: "startAtLoginSwitch"
                        checked: Views.settings.startAtLogin
                        // What is on disk decides, also when the change failed: the form tells the
                        // switch again either way, and the binding takes it back.
                        onToggled: Views.settings.startAtLogin = checked
                    }
                }
            }
        }
    }
}
