#include "Hotkey.h"

#include <array>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

struct KeyEntry {
    std::uint16_t code;
    const char16_t* name;
    bool function;
    const char* xkb;    // the XKB name of the physical key (X11 grabs it by this)
    const char* keysym; // its XKB keysym on a US layout (desktop shortcut settings name keys so)
};

// Virtual key codes of the US ANSI layout: the names shown for them, the XKB name of the same
// physical key and its keysym.
constexpr KeyEntry keyTable[] = {
    // Function keys F1 to F20.
    {122, u"F1", true, "FK01", "F1"},
    {120, u"F2", true, "FK02", "F2"},
    {99, u"F3", true, "FK03", "F3"},
    {118, u"F4", true, "FK04", "F4"},
    {96, u"F5", true, "FK05", "F5"},
    {97, u"F6", true, "FK06", "F6"},
    {98, u"F7", true, "FK07", "F7"},
    {100, u"F8", true, "FK08", "F8"},
    {101, u"F9", true, "FK09", "F9"},
    {109, u"F10", true, "FK10", "F10"},
    {103, u"F11", true, "FK11", "F11"},
    {111, u"F12", true, "FK12", "F12"},
    {105, u"F13", true, "FK13", "F13"},
    {107, u"F14", true, "FK14", "F14"},
    {113, u"F15", true, "FK15", "F15"},
    {106, u"F16", true, "FK16", "F16"},
    {64, u"F17", true, "FK17", "F17"},
    {79, u"F18", true, "FK18", "F18"},
    {80, u"F19", true, "FK19", "F19"},
    {90, u"F20", true, "FK20", "F20"},
    // Letters.
    {0, u"A", false, "AC01", "a"},
    {1, u"S", false, "AC02", "s"},
    {2, u"D", false, "AC03", "d"},
    {3, u"F", false, "AC04", "f"},
    {4, u"H", false, "AC06", "h"},
    {5, u"G", false, "AC05", "g"},
    {6, u"Z", false, "AB01", "z"},
    {7, u"X", false, "AB02", "x"},
    {8, u"C", false, "AB03", "c"},
    {9, u"V", false, "AB04", "v"},
    {11, u"B", false, "AB05", "b"},
    {12, u"Q", false, "AD01", "q"},
    {13, u"W", false, "AD02", "w"},
    {14, u"E", false, "AD03", "e"},
    {15, u"R", false, "AD04", "r"},
    {16, u"Y", false, "AD06", "y"},
    {17, u"T", false, "AD05", "t"},
    {31, u"O", false, "AD09", "o"},
    {32, u"U", false, "AD07", "u"},
    {34, u"I", false, "AD08", "i"},
    {35, u"P", false, "AD10", "p"},
    {37, u"L", false, "AC09", "l"},
    {38, u"J", false, "AC07", "j"},
    {40, u"K", false, "AC08", "k"},
    {45, u"N", false, "AB06", "n"},
    {46, u"M", false, "AB07", "m"},
    // Digits.
    {18, u"1", false, "AE01", "1"},
    {19, u"2", false, "AE02", "2"},
    {20, u"3", false, "AE03", "3"},
    {21, u"4", false, "AE04", "4"},
    {22, u"6", false, "AE06", "6"},
    {23, u"5", false, "AE05", "5"},
    {25, u"9", false, "AE09", "9"},
    {26, u"7", false, "AE07", "7"},
    {28, u"8", false, "AE08", "8"},
    {29, u"0", false, "AE10", "0"},
    // Punctuation.
    {24, u"=", false, "AE12", "equal"},
    {27, u"-", false, "AE11", "minus"},
    {30, u"]", false, "AD12", "bracketright"},
    {33, u"[", false, "AD11", "bracketleft"},
    {39, u"'", false, "AC11", "apostrophe"},
    {41, u";", false, "AC10", "semicolon"},
    {42, u"\\", false, "BKSL", "backslash"},
    {43, u",", false, "AB08", "comma"},
    {44, u"/", false, "AB10", "slash"},
    {47, u".", false, "AB09", "period"},
    {50, u"`", false, "TLDE", "grave"},
    // Other keys.
    {36, u"Enter", false, "RTRN", "Return"},
    {48, u"Tab", false, "TAB", "Tab"},
    {49, u"Space", false, "SPCE", "space"},
    {51, u"Backspace", false, "BKSP", "BackSpace"},
    {53, u"Esc", false, "ESC", "Escape"},
    {115, u"Home", false, "HOME", "Home"},
    {116, u"Page Up", false, "PGUP", "Prior"},
    {117, u"Delete", false, "DELE", "Delete"},
    {119, u"End", false, "END", "End"},
    {121, u"Page Down", false, "PGDN", "Next"},
    {123, u"Left", false, "LEFT", "Left"},
    {124, u"Right", false, "RGHT", "Right"},
    {125, u"Down", false, "DOWN", "Down"},
    {126, u"Up", false, "UP", "Up"},
};
static_assert(std::size(keyTable) == 81);

constexpr std::size_t maxKeyCode = 127;

// Direct lookup by code; null where the code has no name.
constexpr auto keyIndex = [] {
    std::array<const KeyEntry*, maxKeyCode + 1> index{};
    for (const KeyEntry& e : keyTable)
        index[e.code] = &e;
    return index;
}();

const KeyEntry* entry(std::uint16_t code) {
    return code <= maxKeyCode ? keyIndex[code] : nullptr;
}

} // namespace

QStringList HotkeyModifiers::names() const {
    QStringList names;
    if (contains(control))
        names << u"Ctrl"_s;
    if (contains(option))
        names << u"Alt"_s;
    if (contains(shift))
        names << u"Shift"_s;
    if (contains(command))
        names << u"Super"_s;
    return names;
}

std::optional<QByteArray> Hotkey::xkbKeyName(std::uint16_t keyCode) {
    if (const KeyEntry* e = entry(keyCode))
        return QByteArray(e->xkb);
    return std::nullopt;
}

std::optional<std::uint16_t> Hotkey::keyCodeOfXkbName(QByteArrayView xkb) {
    for (const KeyEntry& e : keyTable)
        if (xkb == e.xkb)
            return e.code;
    return std::nullopt;
}

std::optional<QString> Hotkey::keysymName(std::uint16_t keyCode) {
    if (const KeyEntry* e = entry(keyCode))
        return QString::fromLatin1(e->keysym);
    return std::nullopt;
}

QString Hotkey::shortcutTrigger() const {
    // The freedesktop shortcut syntax the GlobalShortcuts portal takes: "CTRL+ALT+SHIFT+LOGO+F1".
    QStringList parts;
    if (modifiers.contains(HotkeyModifiers::control))
        parts << u"CTRL"_s;
    if (modifiers.contains(HotkeyModifiers::option))
        parts << u"ALT"_s;
    if (modifiers.contains(HotkeyModifiers::shift))
        parts << u"SHIFT"_s;
    if (modifiers.contains(HotkeyModifiers::command))
        parts << u"LOGO"_s;
    parts << keysymName(keyCode).value_or(QString::number(keyCode));
    return parts.join(u'+');
}

QString Hotkey::swayBinding() const {
    QStringList parts;
    if (modifiers.contains(HotkeyModifiers::command))
        parts << u"Mod4"_s;
    if (modifiers.contains(HotkeyModifiers::control))
        parts << u"Ctrl"_s;
    if (modifiers.contains(HotkeyModifiers::option))
        parts << u"Mod1"_s;
    if (modifiers.contains(HotkeyModifiers::shift))
        parts << u"Shift"_s;
    parts << keysymName(keyCode).value_or(QString::number(keyCode));
    return parts.join(u'+');
}

std::optional<QString> Hotkey::keyName(std::uint16_t keyCode) {
    if (const KeyEntry* e = entry(keyCode))
        return QString::fromUtf16(e->name);
    return std::nullopt;
}

bool Hotkey::isFunctionKey(std::uint16_t keyCode) {
    const KeyEntry* e = entry(keyCode);
    return e && e->function;
}

QList<std::uint16_t> Hotkey::namedKeyCodes() {
    QList<std::uint16_t> codes;
    for (std::uint16_t code = 0; code <= maxKeyCode; ++code)
        if (keyIndex[code])
            codes.append(code);
    return codes;
}

bool Hotkey::isFunctionKey() const {
    return isFunctionKey(keyCode);
}

std::optional<QString> Hotkey::keyName() const {
    return keyName(keyCode);
}

QString Hotkey::displayString() const {
    // The Linux way: words joined by "+", Ctrl, Alt, Shift and Super in that order.
    return (modifiers.names() << keyName().value_or(u"키 "_s + QString::number(keyCode))).join(u'+');
}

bool Hotkey::isValid() const {
    if (!entry(keyCode))
        return false;
    const std::int64_t raw = modifiers.rawValue();
    if (raw < 0 || raw > 15)
        return false;
    const bool hasChordModifier =
        (raw & (HotkeyModifiers::command | HotkeyModifiers::option | HotkeyModifiers::control)) != 0;
    return hasChordModifier || isFunctionKey();
}

} // namespace glintfold
