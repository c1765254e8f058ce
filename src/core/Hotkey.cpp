/*
 * Turns a hotkey, a key code plus modifier flags, into the strings used for display, X11, the
 * shortcuts portal and sway, and decides which combinations are acceptable. Everything about a key
 * comes from two constant tables: entry() finds a row by code, and the accessors read one column
 * of it. Codes up to 127 go through an index built at compile time, while extraKeys is scanned.
 * The formatting methods do not check validity; isValid() is a separate question.
 */
#include "Hotkey.h"

#include <array>
#include <span>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// One row per physical key, identified by its code and not by its position, so rows can be
// regrouped freely.
struct KeyEntry {
    std::uint16_t code;
    const char16_t* name;
    bool function;      // F1–F20
    bool alone;         // a hotkey by itself, without Ctrl, Alt or Super (the function keys, PrtSc)
    const char* xkb;    // the XKB name of the physical key (X11 grabs it by this)
    const char* keysym; // its XKB keysym on a US layout (desktop shortcut settings name keys so)
};

// Virtual key codes of the US ANSI layout: the names shown for them, the XKB name of the same
// physical key and its keysym.
constexpr KeyEntry keyTable[] = {
    // Function keys F1 to F20.
    {122, u"F1", true, true, "FK01", "F1"},
    {120, u"F2", true, true, "FK02", "F2"},
    {99, u"F3", true, true, "FK03", "F3"},
    {118, u"F4", true, true, "FK04", "F4"},
    {96, u"F5", true, true, "FK05", "F5"},
    {97, u"F6", true, true, "FK06", "F6"},
    {98, u"F7", true, true, "FK07", "F7"},
    {100, u"F8", true, true, "FK08", "F8"},
    {101, u"F9", true, true, "FK09", "F9"},
    {109, u"F10", true, true, "FK10", "F10"},
    {103, u"F11", true, true, "FK11", "F11"},
    {111, u"F12", true, true, "FK12", "F12"},
    {105, u"F13", true, true, "FK13", "F13"},
    {107, u"F14", true, true, "FK14", "F14"},
    {113, u"F15", true, true, "FK15", "F15"},
    {106, u"F16", true, true, "FK16", "F16"},
    {64, u"F17", true, true, "FK17", "F17"},
    {79, u"F18", true, true, "FK18", "F18"},
    {80, u"F19", true, true, "FK19", "F19"},
    {90, u"F20", true, true, "FK20", "F20"},
    // Letters.
    {0, u"A", false, false, "AC01", "a"},
    {1, u"S", false, false, "AC02", "s"},
    {2, u"D", false, false, "AC03", "d"},
    {3, u"F", false, false, "AC04", "f"},
    {4, u"H", false, false, "AC06", "h"},
    {5, u"G", false, false, "AC05", "g"},
    {6, u"Z", false, false, "AB01", "z"},
    {7, u"X", false, false, "AB02", "x"},
    {8, u"C", false, false, "AB03", "c"},
    {9, u"V", false, false, "AB04", "v"},
    {11, u"B", false, false, "AB05", "b"},
    {12, u"Q", false, false, "AD01", "q"},
    {13, u"W", false, false, "AD02", "w"},
    {14, u"E", false, false, "AD03", "e"},
    {15, u"R", false, false, "AD04", "r"},
    {16, u"Y", false, false, "AD06", "y"},
    {17, u"T", false, false, "AD05", "t"},
    {31, u"O", false, false, "AD09", "o"},
    {32, u"U", false, false, "AD07", "u"},
    {34, u"I", false, false, "AD08", "i"},
    {35, u"P", false, false, "AD10", "p"},
    {37, u"L", false, false, "AC09", "l"},
    {38, u"J", false, false, "AC07", "j"},
    {40, u"K", false, false, "AC08", "k"},
    {45, u"N", false, false, "AB06", "n"},
    {46, u"M", false, false, "AB07", "m"},
    // Digits.
    {18, u"1", false, false, "AE01", "1"},
    {19, u"2", false, false, "AE02", "2"},
    {20, u"3", false, false, "AE03", "3"},
    {21, u"4", false, false, "AE04", "4"},
    {22, u"6", false, false, "AE06", "6"},
    {23, u"5", false, false, "AE05", "5"},
    {25, u"9", false, false, "AE09", "9"},
    {26, u"7", false, false, "AE07", "7"},
    {28, u"8", false, false, "AE08", "8"},
    {29, u"0", false, false, "AE10", "0"},
    // Punctuation.
    {24, u"=", false, false, "AE12", "equal"},
    {27, u"-", false, false, "AE11", "minus"},
    {30, u"]", false, false, "AD12", "bracketright"},
    {33, u"[", false, false, "AD11", "bracketleft"},
    {39, u"'", false, false, "AC11", "apostrophe"},
    {41, u";", false, false, "AC10", "semicolon"},
    {42, u"\\", false, false, "BKSL", "backslash"},
    {43, u",", false, false, "AB08", "comma"},
    {44, u"/", false, false, "AB10", "slash"},
    {47, u".", false, false, "AB09", "period"},
    {50, u"`", false, false, "TLDE", "grave"},
    // Other keys.
    {36, u"Enter", false, false, "RTRN", "Return"},
    {48, u"Tab", false, false, "TAB", "Tab"},
    {49, u"Space", false, false, "SPCE", "space"},
    {51, u"Backspace", false, false, "BKSP", "BackSpace"},
    {53, u"Esc", false, false, "ESC", "Escape"},
    {115, u"Home", false, false, "HOME", "Home"},
    {116, u"Page Up", false, false, "PGUP", "Prior"},
    {117, u"Delete", false, false, "DELE", "Delete"},
    {119, u"End", false, false, "END", "End"},
    {121, u"Page Down", false, false, "PGDN", "Next"},
    {123, u"Left", false, false, "LEFT", "Left"},
    {124, u"Right", false, false, "RGHT", "Right"},
    {125, u"Down", false, false, "DOWN", "Down"},
    {126, u"Up", false, false, "UP", "Up"},
};
// Counts rows only: it catches one lost or added by accident, but not two rows sharing a code.
static_assert(std::size(keyTable) == 81);

// Highest code the index covers, hence its 128 slots. A larger code in keyTable would stop
// compilation, since constant evaluation rejects the out-of-bounds write.
constexpr std::size_t maxKeyCode = 127;

// Keys the US ANSI layout's codes (0–127) have no place for.
constexpr KeyEntry extraKeys[] = {
    {Hotkey::printScreen, u"PrtSc", false, true, "PRSC", "Print"},
};
// entry() looks up codes up to maxKeyCode in the index alone, so an extra key at or below that
// limit would not be found.
static_assert(Hotkey::printScreen > maxKeyCode);

// Direct lookup by code; null where the code has no name.
constexpr auto keyIndex = [] {
    // Value-initialised, so gaps such as code 10 stay null. If two rows shared a code, the later
    // one would silently win.
    std::array<const KeyEntry*, maxKeyCode + 1> index{};
    for (const KeyEntry& e : keyTable)
        index[e.code] = &e;
    return index;
}();

// Null means the code has no row, which callers must check before reading a column. Codes 0 to 127
// cost one array access; larger ones, such as printScreen, fall through to the scan.
const KeyEntry* entry(std::uint16_t code) {
    if (code <= maxKeyCode)
        return keyIndex[code];
    for (const KeyEntry& e : extraKeys)
        if (e.code == code)
            return &e;
    return nullptr;
}

} // namespace

QStringList HotkeyModifiers::names() const {
    QStringList names;
    if (contains(control))
        names << u"Ctrl"_s;
    if (contains(alt))
        names << u"Alt"_s;
    if (contains(shift))
        names << u"Shift"_s;
    if (contains(super))
        names << u"Super"_s;
    return names;
}

std::optional<QByteArray> Hotkey::xkbKeyName(std::uint16_t keyCode) {
    if (const KeyEntry* e = entry(keyCode))
        return QByteArray(e->xkb);
    return std::nullopt;
}

// Inverse of xkbKeyName(), scanning both tables for an exact, case-sensitive match. "AC01" gives
// 0, the code of A, so callers must test whether a value is present, not whether it is nonzero.
std::optional<std::uint16_t> Hotkey::keyCodeOfXkbName(QByteArrayView xkb) {
    for (const std::span<const KeyEntry> table :
         {std::span<const KeyEntry>(keyTable), std::span<const KeyEntry>(extraKeys)})
        for (const KeyEntry& e : table)
            if (xkb == e.xkb)
                return e.code;
    return std::nullopt;
}

std::optional<QString> Hotkey::keysymName(std::uint16_t keyCode) {
    if (const KeyEntry* e = entry(keyCode))
        return QString::fromLatin1(e->keysym);
    return std::nullopt;
}

// Modifiers go first and the key last, by its keysym name: control and shift with code 0 give
// "CTRL+SHIFT+a". A code without a row is written as its decimal number.
QString Hotkey::shortcutTrigger() const {
    // The freedesktop shortcut syntax the GlobalShortcuts portal takes: "CTRL+ALT+SHIFT+LOGO+F1".
    QStringList parts;
    if (modifiers.contains(HotkeyModifiers::control))
        parts << u"CTRL"_s;
    if (modifiers.contains(HotkeyModifiers::alt))
        parts << u"ALT"_s;
    if (modifiers.contains(HotkeyModifiers::shift))
        parts << u"SHIFT"_s;
    if (modifiers.contains(HotkeyModifiers::super))
        parts << u"LOGO"_s;
    parts << keysymName(keyCode).value_or(QString::number(keyCode));
    return parts.join(u'+');
}

// Same scheme as shortcutTrigger() in sway's vocabulary, where Mod4 is normally Super and Mod1 is
// Alt. Super and shift with code 1 give "Mod4+Shift+s".
QString Hotkey::swayBinding() const {
    QStringList parts;
    if (modifiers.contains(HotkeyModifiers::super))
        parts << u"Mod4"_s;
    if (modifiers.contains(HotkeyModifiers::control))
        parts << u"Ctrl"_s;
    if (modifiers.contains(HotkeyModifiers::alt))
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

// False for unknown codes, and also for printScreen, which may stand alone yet is not a function
// key.
bool Hotkey::isFunctionKey(std::uint16_t keyCode) {
    const KeyEntry* e = entry(keyCode);
    return e && e->function;
}

// Ascending codes from the index, then the extra keys. Each returned code has a row, so keyName()
// has a value for it.
QList<std::uint16_t> Hotkey::namedKeyCodes() {
    QList<std::uint16_t> codes;
    for (std::uint16_t code = 0; code <= maxKeyCode; ++code)
        if (keyIndex[code])
            codes.append(code);
    for (const KeyEntry& e : extraKeys)
        codes.append(e.code);
    return codes;
}

bool Hotkey::isFunctionKey() const {
    return isFunctionKey(keyCode);
}

std::optional<QString> Hotkey::keyName() const {
    return keyName(keyCode);
}

// A code without a name still shows up: control with code 10 gives "Ctrl+키 10".
QString Hotkey::displayString() const {
    // The Linux way: words joined by "+", Ctrl, Alt, Shift and Super in that order.
    return (modifiers.names() << keyName().value_or(u"키 "_s + QString::number(keyCode))).join(u'+');
}

bool Hotkey::isValid() const {
    if (!entry(keyCode))
        return false;
    // A negative value, or one with bits above the low four, is refused before the flags are
    // looked at.
    const std::int64_t raw = modifiers.rawValue();
    if (raw < 0 || raw > 15)
        return false;
    // Shift does not count here: shift with A is refused, while shift with F1 passes because that
    // row has alone set.
    const bool hasChordModifier =
        (raw & (HotkeyModifiers::super | HotkeyModifiers::alt | HotkeyModifiers::control)) != 0;
    // The dereference relies on the null check at the top having already turned away codes without
    // a row.
    return hasChordModifier || entry(keyCode)->alone;
}

} // namespace glintfold
