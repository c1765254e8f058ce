/*
 * Registers a key combination with the backend under this manager's id and turns the matching
 * presses into queued calls of onFire.
 */
#include "HotkeyManager.h"

namespace glintfold {

HotkeyManager::HotkeyManager(std::uint32_t id, HotkeyBackend& backend, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_backend(backend) {
    connect(&m_backend, &HotkeyBackend::pressed, this, [this](std::uint32_t pressedId) {
        if (pressedId != m_id)
            return; // the other manager's press
        // With this as the context, a call still queued when the manager is destroyed is dropped.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (onFire)
                    onFire();
            },
            Qt::QueuedConnection);
    });
}

bool HotkeyManager::registerHotkey(const Hotkey& hotkey) {
    unregisterHotkey();
    m_registered = m_backend.registerHotkey(m_id, hotkey);
    return m_registered;
}

void HotkeyManager::unregisterHotkey() {
    // Without a registration the backend isn't called, so repeated calls do nothing.
    if (!m_registered)
        return;
    m_backend.unregisterHotkey(m_id);
    m_registered = false;
}

} // namespace glintfold
