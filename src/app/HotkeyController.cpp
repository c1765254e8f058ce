/*
 * Runs two hotkey managers on one backend and keeps, for each key, a flag telling whether it is
 * registered. registerHotkeys sets the flags from the immediate answers; the backend's
 * registrationChanged corrects them later, matched by manager id.
 */
#include "HotkeyController.h"

namespace glintfold {

HotkeyController::HotkeyController(HotkeyBackend& backend, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
    , m_clipboard(2, backend)
    , m_capture(1, backend) {
    // A desktop that binds the keys itself answers later, and may change its mind.
    connect(&backend, &HotkeyBackend::registrationChanged, this, [this](std::uint32_t id, bool registered) {
        // A repeated answer emits nothing, since the flag already holds it.
        if (id == m_capture.id() && m_captureRegistered != registered) {
            m_captureRegistered = registered;
            Q_EMIT captureRegisteredChanged();
        } else if (id == m_clipboard.id() && m_clipboardRegistered != registered) {
            m_clipboardRegistered = registered;
            Q_EMIT clipboardRegisteredChanged();
        }
    });
    connect(&backend, &HotkeyBackend::triggersChanged, this, &HotkeyController::triggersChanged);
}

void HotkeyController::onPress(std::function<void()> capture, std::function<void()> clipboard) {
    m_capture.onFire = std::move(capture);
    m_clipboard.onFire = std::move(clipboard);
}

void HotkeyController::registerHotkeys(const Hotkey& capture, const Hotkey& clipboard) {
    // The flag is stored before its signal, so a slot reading captureRegistered() gets the new
    // answer.
    m_captureRegistered = m_capture.registerHotkey(capture);
    Q_EMIT captureRegisteredChanged();
    m_clipboardRegistered = m_clipboard.registerHotkey(clipboard);
    Q_EMIT clipboardRegisteredChanged();
}

} // namespace glintfold
