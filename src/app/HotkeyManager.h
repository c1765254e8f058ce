#pragma once

#include "DesktopServices.h"
#include "Hotkey.h"

#include <QObject>
#include <cstdint>
#include <functional>

namespace glintfold {

// Binds one system-wide key combination to one callback. Each manager holds at most one registration;
// presses are routed by the manager's id, and onFire runs later as its own main-thread job, so it never
// runs inside the backend's dispatch or inside registerHotkey. The callback current at delivery runs.
class HotkeyManager final : public QObject {
    Q_OBJECT

public:
    HotkeyManager(std::uint32_t id, HotkeyBackend& backend, QObject* parent = nullptr);

    // Removes the current registration first, so a refused combination leaves none at all.
    bool registerHotkey(const Hotkey& hotkey);
    void unregisterHotkey();

    [[nodiscard]] std::uint32_t id() const { return m_id; }
    [[nodiscard]] bool isRegistered() const { return m_registered; }
    [[nodiscard]] const HotkeyBackend& backend() const { return m_backend; }

    std::function<void()> onFire;

private:
    const std::uint32_t m_id;
    HotkeyBackend& m_backend;
    bool m_registered = false;
};

} // namespace glintfold
