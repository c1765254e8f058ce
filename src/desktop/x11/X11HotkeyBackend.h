#pragma once

#include "DesktopServices.h"
#include "XcbConnection.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

struct xkb_context;
struct xkb_keymap;

namespace glintfold::x11 {

// Global hotkeys as key grabs on the root window. A stored key code names a physical key of the US ANSI
// layout; it is found on this keyboard through its XKB key name (<AC01> for A, <FK01> for F1), so the
// same physical key is grabbed whatever the layout. Command is Super (Mod4), option Alt (Mod1).
class X11HotkeyBackend final : public HotkeyBackend {
    Q_OBJECT

public:
    explicit X11HotkeyBackend(std::shared_ptr<XcbConnection> connection, QObject* parent = nullptr);
    ~X11HotkeyBackend() override;

    // False when another client holds the combination (BadAccess) or this keyboard lacks the key. A
    // held combination is asked for again for a while (the holder may be quitting: an instance being
    // replaced, a session's earlier start); once it is ours, registrationChanged says so.
    bool registerHotkey(std::uint32_t id, const Hotkey& hotkey) override;
    // Also gives up asking again.
    void unregisterHotkey(std::uint32_t id) override;
    [[nodiscard]] std::optional<std::uint16_t> keyCode(std::uint32_t nativeKey) const override;

    // The XKB name of the physical key behind a stored key code, e.g. "AC01"; none for unknown codes.
    [[nodiscard]] static std::optional<QByteArray> xkbKeyName(std::uint16_t keyCode);
    // The X keycode of that key on the current keyboard map.
    [[nodiscard]] std::optional<xcb_keycode_t> keycode(std::uint16_t keyCode) const;
    [[nodiscard]] static std::uint16_t modifierMask(HotkeyModifiers modifiers);

    // How often, and how long after a refusal, a held combination is asked for again.
    static constexpr std::chrono::milliseconds retryInterval{1000};
    static constexpr std::chrono::milliseconds retryWindow{30000};

private:
    struct Grab {
        xcb_keycode_t keycode;
        std::uint16_t modifiers;
    };
    enum class Outcome { grabbed, held, noSuchKey };
    [[nodiscard]] Outcome grab(std::uint32_t id, const Hotkey& hotkey);
    void ungrab(const Grab& grab);
    void retry();
    void loadKeymap();

    std::shared_ptr<XcbConnection> m_connection;
    QHash<std::uint32_t, Grab> m_grabs;
    // Combinations another client held when asked, to ask for again until the deadline.
    struct Wanted {
        Hotkey hotkey;
        QDeadlineTimer until;
    };
    QHash<std::uint32_t, Wanted> m_wanted;
    QTimer m_retry;
    QSet<xcb_keycode_t> m_held; // keys pressed and not yet released
    bool m_detectableRepeat = false;
    struct {
        xcb_keycode_t keycode = 0;
        xcb_timestamp_t time = 0;
    } m_lastRelease;
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
};

} // namespace glintfold::x11
