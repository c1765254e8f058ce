#include "X11HotkeyBackend.h"

#include <array>
#include <cstring>
// xcb's XKB header names a member `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace glintfold::x11 {

namespace {

// The X11 state bits that must not matter: Caps Lock, and Num Lock (Mod2 on practically every map).
constexpr std::uint16_t ignoredModifiers[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                              XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr std::uint16_t relevantModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

} // namespace

X11HotkeyBackend::X11HotkeyBackend(std::shared_ptr<XcbConnection> connection, QObject* parent)
    : HotkeyBackend(parent)
    , m_connection(std::move(connection)) {
    loadKeymap();
    m_retry.setInterval(retryInterval);
    connect(&m_retry, &QTimer::timeout, this, &X11HotkeyBackend::retry);
    connect(m_connection.get(), &XcbConnection::event, this, [this](const xcb_generic_event_t* e) {
        const uint8_t type = e->response_type & 0x7F;
        if (type == XCB_MAPPING_NOTIFY) {
            loadKeymap(); // a new layout: names map to other keycodes now (grabs stay until re-registered)
            return;
        }
        if (type == XCB_KEY_RELEASE) {
            const auto* release = reinterpret_cast<const xcb_key_release_event_t*>(e);
            m_held.remove(release->detail);
            m_lastRelease = {release->detail, release->time};
            return;
        }
        if (type != XCB_KEY_PRESS)
            return;
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(e);
        // A held key is one press. With detectable auto-repeat the repeats are presses of a key that
        // is still down; without it, each repeat is a release and a press at the same instant (a test
        // can press that fast too, so this guess is made only where the server cannot tell).
        const bool repeat = m_held.contains(press->detail) ||
                            (!m_detectableRepeat && m_lastRelease.keycode == press->detail &&
                             m_lastRelease.time == press->time);
        m_held.insert(press->detail);
        if (repeat)
            return;
        const std::uint16_t state = press->state & relevantModifiers;
        for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it)
            if (it->keycode == press->detail && it->modifiers == state)
                Q_EMIT pressed(it.key());
    });
}

X11HotkeyBackend::~X11HotkeyBackend() {
    for (const Grab& g : std::as_const(m_grabs))
        ungrab(g);
    xcb_flush(m_connection->get());
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

void X11HotkeyBackend::loadKeymap() {
    xcb_connection_t* c = m_connection->get();
    if (!m_context) {
        m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                        nullptr)) {
            // Held keys repeat as presses only, with no release in between, so a repeat is told from
            // a new press by the key still being down.
            const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
            xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(
                c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr);
            m_detectableRepeat = reply && (reply->value & flag);
            std::free(reply);
        }
    }
    const int32_t device = xkb_x11_get_core_keyboard_device_id(c);
    xkb_keymap* keymap =
        device >= 0 && m_context
            ? xkb_x11_keymap_new_from_device(m_context, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS)
            : nullptr;
    if (keymap) {
        xkb_keymap_unref(m_keymap);
        m_keymap = keymap;
    }
}

std::optional<QByteArray> X11HotkeyBackend::xkbKeyName(std::uint16_t keyCode) {
    return Hotkey::xkbKeyName(keyCode);
}

std::optional<xcb_keycode_t> X11HotkeyBackend::keycode(std::uint16_t keyCode) const {
    const auto name = xkbKeyName(keyCode);
    if (!name || !m_keymap)
        return std::nullopt;
    const xkb_keycode_t code = xkb_keymap_key_by_name(m_keymap, name->constData());
    if (code == XKB_KEYCODE_INVALID || code > 255)
        return std::nullopt;
    return xcb_keycode_t(code);
}

std::optional<std::uint16_t> X11HotkeyBackend::keyCode(std::uint32_t nativeKey) const {
    const char* name = m_keymap ? xkb_keymap_key_get_name(m_keymap, nativeKey) : nullptr;
    if (!name)
        return std::nullopt;
    return Hotkey::keyCodeOfXkbName(name);
}

std::uint16_t X11HotkeyBackend::modifierMask(HotkeyModifiers m) {
    std::uint16_t mask = 0;
    if (m.contains(HotkeyModifiers::super))
        mask |= XCB_MOD_MASK_4;
    if (m.contains(HotkeyModifiers::alt))
        mask |= XCB_MOD_MASK_1;
    if (m.contains(HotkeyModifiers::control))
        mask |= XCB_MOD_MASK_CONTROL;
    if (m.contains(HotkeyModifiers::shift))
        mask |= XCB_MOD_MASK_SHIFT;
    return mask;
}

bool X11HotkeyBackend::registerHotkey(std::uint32_t id, const Hotkey& hotkey) {
    unregisterHotkey(id);
    const Outcome outcome = grab(id, hotkey);
    if (outcome == Outcome::held) {
        m_wanted.insert(id, {hotkey, QDeadlineTimer(retryWindow)});
        m_retry.start();
    }
    return outcome == Outcome::grabbed;
}

X11HotkeyBackend::Outcome X11HotkeyBackend::grab(std::uint32_t id, const Hotkey& hotkey) {
    const auto code = keycode(hotkey.keyCode);
    if (!code)
        return Outcome::noSuchKey;
    const Grab grab{*code, modifierMask(hotkey.modifiers)};
    xcb_connection_t* c = m_connection->get();
    std::array<xcb_void_cookie_t, std::size(ignoredModifiers)> cookies;
    for (std::size_t i = 0; i < cookies.size(); ++i)
        cookies[i] = xcb_grab_key_checked(c, 1, m_connection->root(), grab.modifiers | ignoredModifiers[i],
                                          grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool refused = false;
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* e = xcb_request_check(c, cookie)) {
            refused = true; // BadAccess: another client holds this combination
            std::free(e);
        }
    }
    if (refused) {
        ungrab(grab); // the variants that did succeed
        xcb_flush(c);
        return Outcome::held;
    }
    m_grabs.insert(id, grab);
    return Outcome::grabbed;
}

void X11HotkeyBackend::retry() {
    for (auto it = m_wanted.begin(); it != m_wanted.end();) {
        const std::uint32_t id = it.key();
        const Outcome outcome = grab(id, it->hotkey);
        if (outcome == Outcome::held && !it->until.hasExpired()) {
            ++it;
            continue;
        }
        it = m_wanted.erase(it);
        if (outcome == Outcome::grabbed)
            Q_EMIT registrationChanged(id, true);
    }
    if (m_wanted.isEmpty())
        m_retry.stop();
}

void X11HotkeyBackend::unregisterHotkey(std::uint32_t id) {
    m_wanted.remove(id);
    const auto it = m_grabs.constFind(id);
    if (it == m_grabs.cend())
        return;
    m_held.remove(it->keycode); // its release may never come to us now
    ungrab(*it);
    m_grabs.erase(it);
    // A round trip: the server has released the grab when this returns, so another client may take it.
    m_connection->sync();
}

void X11HotkeyBackend::ungrab(const Grab& grab) {
    for (std::uint16_t extra : ignoredModifiers)
        xcb_ungrab_key(m_connection->get(), grab.keycode, m_connection->root(), grab.modifiers | extra);
}

} // namespace glintfold::x11
