#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace glintfold {

// The modifier keys of a hotkey. Any raw value is kept as it is; only the four low bits are members,
// and any other bit makes a hotkey invalid.
class HotkeyModifiers {
public:
    // The stored values: bits 1 and 2 are the Super (logo) and Alt keys.
    enum Member : std::int64_t { super = 1, alt = 2, control = 4, shift = 8 };

    constexpr HotkeyModifiers() = default;
    constexpr explicit HotkeyModifiers(std::int64_t rawValue)
        : m_rawValue(rawValue) {}
    constexpr HotkeyModifiers(std::initializer_list<Member> members) {
        for (Member m : members)
            m_rawValue |= m;
    }

    [[nodiscard]] constexpr std::int64_t rawValue() const { return m_rawValue; }
    [[nodiscard]] constexpr bool isEmpty() const { return m_rawValue == 0; }
    [[nodiscard]] constexpr bool contains(Member m) const { return (m_rawValue & m) == m; }
    constexpr void insert(Member m) { m_rawValue |= m; }
    constexpr void remove(Member m) { m_rawValue &= ~std::int64_t(m); }

    friend constexpr HotkeyModifiers operator|(HotkeyModifiers a, HotkeyModifiers b) {
        return HotkeyModifiers(a.m_rawValue | b.m_rawValue);
    }
    friend constexpr HotkeyModifiers operator&(HotkeyModifiers a, HotkeyModifiers b) {
        return HotkeyModifiers(a.m_rawValue & b.m_rawValue);
    }
    friend constexpr bool operator==(HotkeyModifiers, HotkeyModifiers) = default;

    // The members as Linux desktops name them, in their order: Ctrl, Alt, Shift, Super.
    [[nodiscard]] QStringList names() const;

private:
    std::int64_t m_rawValue = 0;
};

// One key combination: a virtual key code of the US ANSI layout (a physical key position) and its
// modifiers.
struct Hotkey {
    std::uint16_t keyCode = 0;
    HotkeyModifiers modifiers;

    static constexpr std::uint16_t f1 = 122;
    static constexpr std::uint16_t f2 = 120;
    // Print Screen, the usual screenshot key on Linux, which the US ANSI layout's codes (0–127) lack.
    // Stored as 0x8000 plus the key's Linux input code (KEY_SYSRQ, 99): no code of that layout can
    // ever be mistaken for it, and a version that does not know it reads a hotkey it cannot name,
    // which it replaces by its default.
    static constexpr std::uint16_t printScreen = 0x8000 | 99;

    // The capture hotkey: F1 alone.
    [[nodiscard]] static constexpr Hotkey defaultHotkey() { return {f1, {}}; }
    // The clipboard hotkey: F2 alone.
    [[nodiscard]] static constexpr Hotkey clipboardDefault() { return {f2, {}}; }

    [[nodiscard]] bool isFunctionKey() const;
    [[nodiscard]] std::optional<QString> keyName() const;
    [[nodiscard]] QString displayString() const;
    [[nodiscard]] bool isValid() const;

    // The name of a key code, absent for codes that no hotkey may use.
    [[nodiscard]] static std::optional<QString> keyName(std::uint16_t keyCode);
    [[nodiscard]] static bool isFunctionKey(std::uint16_t keyCode);
    // The 82 key codes that have a name: the layout's 81 ascending, then PrtSc.
    [[nodiscard]] static QList<std::uint16_t> namedKeyCodes();
    // The XKB name of the physical key behind a code ("AC01" for A, "FK01" for F1), and back.
    [[nodiscard]] static std::optional<QByteArray> xkbKeyName(std::uint16_t keyCode);
    [[nodiscard]] static std::optional<std::uint16_t> keyCodeOfXkbName(QByteArrayView xkb);
    // The keysym of that key on a US layout ("a", "F1", "bracketleft").
    [[nodiscard]] static std::optional<QString> keysymName(std::uint16_t keyCode);

    // The combination as the GlobalShortcuts portal writes triggers: "CTRL+SHIFT+9", "LOGO+F1".
    [[nodiscard]] QString shortcutTrigger() const;
    // The combination as sway's bindsym writes it: "Mod4+Ctrl+Shift+9".
    [[nodiscard]] QString swayBinding() const;

    friend constexpr bool operator==(const Hotkey&, const Hotkey&) = default;
};

inline size_t qHash(HotkeyModifiers m, size_t seed = 0) {
    return ::qHash(m.rawValue(), seed);
}
inline size_t qHash(const Hotkey& h, size_t seed = 0) {
    return qHashMulti(seed, h.keyCode, h.modifiers.rawValue());
}

} // namespace glintfold
