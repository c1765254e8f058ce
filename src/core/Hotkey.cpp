#include "Hotkey.h"

#include <array>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

struct KeyEntry {
    std::uint16_t code;
    const char16_t* name;
    bool function;
};

// Virtual key codes of the US ANSI layout and the names shown for them.
constexpr KeyEntry keyTable[] = {
    // Function keys F1 to F20.
    {122, u"F1", true},
    {120, u"F2", true},
    {99, u"F3", true},
    {118, u"F4", true},
    {96, u"F5", true},
    {97, u"F6", true},
    {98, u"F7", true},
    {100, u"F8", true},
    {101, u"F9", true},
    {109, u"F10", true},
    {103, u"F11", true},
    {111, u"F12", true},
    {105, u"F13", true},
    {107, u"F14", true},
    {113, u"F15", true},
    {106, u"F16", true},
    {64, u"F17", true},
    {79, u"F18", true},
    {80, u"F19", true},
    {90, u"F20", true},
    // Letters.
    {0, u"A", false},
    {1, u"S", false},
    {2, u"D", false},
    {3, u"F", false},
    {4, u"H", false},
    {5, u"G", false},
    {6, u"Z", false},
    {7, u"X", false},
    {8, u"C", false},
    {9, u"V", false},
    {11, u"B", false},
    {12, u"Q", false},
    {13, u"W", false},
    {14, u"E", false},
    {15, u"R", false},
    {16, u"Y", false},
    {17, u"T", false},
    {31, u"O", false},
    {32, u"U", false},
    {34, u"I", false},
    {35, u"P", false},
    {37, u"L", false},
    {38, u"J", false},
    {40, u"K", false},
    {45, u"N", false},
    {46, u"M", false},
    // Digits.
    {18, u"1", false},
    {19, u"2", false},
    {20, u"3", false},
    {21, u"4", false},
    {22, u"6", false},
    {23, u"5", false},
    {25, u"9", false},
    {26, u"7", false},
    {28, u"8", false},
    {29, u"0", false},
    // Punctuation.
    {24, u"=", false},
    {27, u"-", false},
    {30, u"]", false},
    {33, u"[", false},
    {39, u"'", false},
    {41, u";", false},
    {42, u"\\", false},
    {43, u",", false},
    {44, u"/", false},
    {47, u".", false},
    {50, u"`", false},
    // Other keys.
    {36, u"↩", false},
    {48, u"⇥", false},
    {49, u"Space", false},
    {51, u"⌫", false},
    {53, u"⎋", false},
    {115, u"Home", false},
    {116, u"Page Up", false},
    {117, u"⌦", false},
    {119, u"End", false},
    {121, u"Page Down", false},
    {123, u"←", false},
    {124, u"→", false},
    {125, u"↓", false},
    {126, u"↑", false},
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

QString HotkeyModifiers::symbols() const {
    QString s;
    if (contains(control))
        s += u"⌃"_s;
    if (contains(option))
        s += u"⌥"_s;
    if (contains(shift))
        s += u"⇧"_s;
    if (contains(command))
        s += u"⌘"_s;
    return s;
}

std::uint32_t HotkeyModifiers::carbonFlags() const {
    std::uint32_t flags = 0;
    if (contains(command))
        flags |= 256;
    if (contains(option))
        flags |= 2048;
    if (contains(control))
        flags |= 4096;
    if (contains(shift))
        flags |= 512;
    return flags;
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
    return modifiers.symbols() + keyName().value_or(u"키 "_s + QString::number(keyCode));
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
