#pragma once

#include "AppModel.h"
#include "Hotkey.h"

#include <QObject>

namespace glintfold {

// Records one of the two hotkeys from the keyboard. While recording both hotkeys are unregistered, so
// their combinations arrive as ordinary key presses; every press is consumed. Escape alone cancels;
// invalid combinations and the other hotkey's combination are refused with a message and recording
// goes on; a valid one is stored. Stopping (also when the window closes) registers both hotkeys again.
class HotkeyRecorder final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool recording READ recording NOTIFY changed FINAL)
    Q_PROPERTY(QString rejected READ rejected NOTIFY changed FINAL)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed FINAL)
    Q_PROPERTY(QString hint READ hint NOTIFY changed FINAL)

public:
    enum class Which { capture, clipboard };

    static inline const QString invalidText =
        QStringLiteral("F1~F20, PrtSc 또는 Ctrl·Alt·Super 조합만 가능합니다");
    static inline const QString clashText = QStringLiteral("다른 단축키에서 이미 쓰고 있는 조합입니다");
    static inline const QString escapeHint = QStringLiteral("Esc를 누르면 취소됩니다");

    HotkeyRecorder(AppModel& model, Which which, QObject* parent = nullptr);
    ~HotkeyRecorder() override;

    [[nodiscard]] bool recording() const { return m_recording; }
    [[nodiscard]] const QString& rejected() const { return m_rejected; }
    // "키를 누르세요…" while recording, else the hotkey as the user reads it.
    [[nodiscard]] QString buttonText() const;
    // While recording: the refusal, else the Escape hint; empty otherwise.
    [[nodiscard]] QString hint() const;

    // Only one recorder records at a time: starting stops the partner's recording (which registers
    // the keys again before this one takes them off).
    void setPartner(HotkeyRecorder* partner) { m_partner = partner; }
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // The button: starts, or stops when already recording.
    Q_INVOKABLE void toggle();
    // A key press (US ANSI key code, modifiers as HotkeyModifiers); true when it was consumed.
    Q_INVOKABLE bool handle(int keyCode, qint64 modifiers);
    // A key press as the window system delivers it: the physical key (native code, else Qt's key)
    // and Qt's modifiers. Presses of a modifier key alone are consumed and
    // wait for the key they go with.
    Q_INVOKABLE bool handleKeyEvent(quint32 nativeKey, int qtKey, int qtModifiers);

    // The stored key code for a Qt key when the window system cannot name the physical key.
    [[nodiscard]] static std::optional<std::uint16_t> keyCodeForQtKey(int qtKey);
    [[nodiscard]] static qint64 modifiersFromQt(Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] const Hotkey& edited() const;
    [[nodiscard]] const Hotkey& other() const;

    AppModel& m_model;
    Which m_which;
    bool m_recording = false;
    QString m_rejected;
    HotkeyRecorder* m_partner = nullptr;
};

} // namespace glintfold
