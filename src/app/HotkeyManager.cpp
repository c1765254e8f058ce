#include "HotkeyManager.h"

namespace glintfold {

HotkeyManager::HotkeyManager(std::uint32_t id, HotkeyBackend& backend, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_backend(backend) {
    connect(&m_backend, &HotkeyBackend::pressed, this, [this](std::uint32_t pressedId) {
        if (pressedId != m_id)
            return; // the other manager's press
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (onFire)
                    onFire();
            },
            Qt::QueuedConnection);
    });
    // The backend may take the key later (the desktop answers late, a holder lets go).
    connect(&m_backend, &HotkeyBackend::registrationChanged, this, [this](std::uint32_t id, bool registered) {
        if (id == m_id)
            m_registered = registered;
    });
}

bool HotkeyManager::registerHotkey(const Hotkey& hotkey) {
    unregisterHotkey();
    m_registered = m_backend.registerHotkey(m_id, hotkey);
    return m_registered;
}

void HotkeyManager::unregisterHotkey() {
    // Also when none is held: the backend may still be waiting to take the key.
    m_backend.unregisterHotkey(m_id);
    m_registered = false;
}

} // namespace glintfold
