#pragma once

#include "DesktopServices.h"
#include "HotkeyManager.h"

#include <QObject>
#include <functional>
#include <optional>

namespace glintfold {

// The two system-wide keys: the capture key (F1) and the clipboard key (F2), whether the desktop took
// them, and what it says about keys it binds itself.
class HotkeyController final : public QObject {
    Q_OBJECT

public:
    explicit HotkeyController(HotkeyBackend& backend, QObject* parent = nullptr);

    // What a press of each key does; runs on the main thread, outside the backend's dispatch.
    void onPress(std::function<void()> capture, std::function<void()> clipboard);
    // Registers both keys anew.
    void registerHotkeys(const Hotkey& capture, const Hotkey& clipboard);

    [[nodiscard]] HotkeyManager& capture() { return m_capture; }
    [[nodiscard]] HotkeyManager& clipboard() { return m_clipboard; }
    [[nodiscard]] bool captureRegistered() const { return m_captureRegistered; }
    [[nodiscard]] bool clipboardRegistered() const { return m_clipboardRegistered; }

    // Where the desktop binds the keys (Wayland): its description of the key it gave the capture (1)
    // or clipboard (2) hotkey, its dialog for changing them, or what to do where there are none.
    [[nodiscard]] std::optional<QString> trigger(std::uint32_t id) const {
        return m_backend.triggerDescription(id);
    }
    [[nodiscard]] bool canConfigure() const { return m_backend.canConfigure(); }
    void configure() { m_backend.configure(); }
    [[nodiscard]] QString unavailableHint() const { return m_backend.unavailableHint(); }
    [[nodiscard]] QString bindingLines() const { return m_backend.bindingLines(); }

Q_SIGNALS:
    void captureRegisteredChanged();
    void clipboardRegisteredChanged();
    // What the desktop says about the keys it bound changed.
    void triggersChanged();

private:
    HotkeyBackend& m_backend;
    HotkeyManager m_clipboard;
    HotkeyManager m_capture;
    bool m_captureRegistered = true;
    bool m_clipboardRegistered = true;
};

} // namespace glintfold
