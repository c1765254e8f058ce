#pragma once

#include "DesktopServices.h"

#include <QHash>
#include <cstdint>

namespace glintfold::wayland {

// No global hotkeys: a Wayland client cannot grab keys, and this desktop has no GlobalShortcuts
// portal. The desktop's own settings bind a key to `glintfold capture`, which reaches the running
// program; this says how, for the desktop at hand, with the stored keys.
class DesktopBoundHotkeys final : public HotkeyBackend {
public:
    enum class Reason {
        noShortcuts,  // the desktop has no GlobalShortcuts portal (or makes no session)
        nothingBound, // it has one, but bound none of the keys
    };
    explicit DesktopBoundHotkeys(Reason reason = Reason::noShortcuts, QObject* parent = nullptr)
        : HotkeyBackend(parent)
        , m_reason(reason) {}
    bool registerHotkey(std::uint32_t id, const Hotkey& hotkey) override {
        m_keys.insert(id, hotkey);
        return false;
    }
    void unregisterHotkey(std::uint32_t) override {}
    [[nodiscard]] QString unavailableHint() const override;
    [[nodiscard]] QString bindingLines() const override;

    // The command that captures as the hotkey does (this program, as installed or as built).
    [[nodiscard]] static QString command(bool toClipboard);
    // Whether this desktop's own shortcut settings can be opened (KDE's), and opening them.
    [[nodiscard]] static bool hasShortcutSettings();
    static void openShortcutSettings();

private:
    Reason m_reason;
    QHash<std::uint32_t, Hotkey> m_keys;
};

} // namespace glintfold::wayland
