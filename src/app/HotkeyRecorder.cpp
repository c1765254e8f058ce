/*
 * Turns a key press into a stored hotkey. handleKeyEvent translates the window system's press into
 * a key code and modifier bits and passes them to handle, which cancels, refuses or stores the
 * combination. start() takes both system-wide keys off and stop() has the model register them
 * again, so a recording has to end through stop(). The settings are reached through the shared
 * model, and views read the state again at each changed().
 */
#include "HotkeyRecorder.h"

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {
constexpr std::uint16_t escapeKey = 53;
constexpr qint64 memberBits =
    HotkeyModifiers::super | HotkeyModifiers::alt | HotkeyModifiers::control | HotkeyModifiers::shift;
} // namespace

HotkeyRecorder::HotkeyRecorder(AppModel& model, Which which, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_which(which) {}

// A recording never outlives its view: the hotkeys are always registered again.
HotkeyRecorder::~HotkeyRecorder() {
    // Returns at once on an idle recorder, so destroying one leaves the registrations alone.
    stop();
}

const Hotkey& HotkeyRecorder::edited() const {
    return m_which == Which::capture ? m_model.settings().hotkey : m_model.settings().clipboardHotkey;
}

const Hotkey& HotkeyRecorder::other() const {
    return m_which == Which::capture ? m_model.settings().clipboardHotkey : m_model.settings().hotkey;
}

QString HotkeyRecorder::buttonText() const {
    return m_recording ? u"키를 누르세요…"_s : edited().displayString();
}

QString HotkeyRecorder::hint() const {
    if (!m_recording)
        return {};
    return m_rejected.isEmpty() ? escapeHint : m_rejected;
}

void HotkeyRecorder::start() {
    // This comes before the unregistering below: a recording partner's stop() has both keys
    // registered again, and they would then be held during this recording.
    if (m_partner)
        m_partner->stop();
    m_recording = true;
    m_rejected.clear();
    m_model.hotkeys().unregisterHotkey();
    m_model.clipboardHotkeys().unregisterHotkey();
    Q_EMIT changed();
}

void HotkeyRecorder::stop() {
    if (!m_recording)
        return;
    m_recording = false;
    m_model.registerHotkey();
    Q_EMIT changed();
}

void HotkeyRecorder::toggle() {
    m_recording ? stop() : start();
}

bool HotkeyRecorder::handle(int keyCode, qint64 modifiers) {
    if (!m_recording)
        return false;
    const HotkeyModifiers set(modifiers & memberBits); // caps lock, fn and the like play no part
    // Escape with a modifier held does not cancel; it goes on as a candidate like other keys.
    if (keyCode == escapeKey && set.isEmpty()) {
        stop(); // cancelled: nothing changes
        return true;
    }
    // The cast wraps a code outside 16 bits, so -1 becomes 65535. The range test below therefore
    // looks at the original keyCode.
    const Hotkey candidate{std::uint16_t(keyCode), set};
    if (keyCode < 0 || keyCode > 0xFFFF || !candidate.isValid()) {
        m_rejected = invalidText;
    } else if (candidate == other()) {
        m_rejected = clashText;
    } else {
        // Stored before stop(), which asks the model to register the hotkeys: the new combination
        // has to be in the settings by then.
        m_model.edit(
            [&](AppSettings& s) { (m_which == Which::capture ? s.hotkey : s.clipboardHotkey) = candidate; });
        stop();
        return true;
    }
    Q_EMIT changed();
    return true;
}

bool HotkeyRecorder::handleKeyEvent(quint32 nativeKey, int qtKey, int qtModifiers) {
    if (!m_recording)
        return false;
    // Without this, the Ctrl pressed on the way to Ctrl+A would reach handle() as a candidate of
    // its own before the A arrives.
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        break;
    }
    std::optional<std::uint16_t> code = m_model.hotkeys().backend().keyCode(nativeKey);
    if (!code)
        code = keyCodeForQtKey(qtKey);
    const qint64 modifiers = modifiersFromQt(Qt::KeyboardModifiers(qtModifiers));
    // A key we cannot name is still a refused press, never a silently ignored one.
    return handle(code ? int(*code) : -1, modifiers);
}

std::optional<std::uint16_t> HotkeyRecorder::keyCodeForQtKey(int qtKey) {
    // The stored codes come from the one key table, by the name it shows for each key: letters,
    // digits and punctuation are their own characters in Qt's key numbering, F1–F20 are "F" and the
    // number, and the remaining keys are named by words.
    static const QHash<QString, std::uint16_t> byName = [] {
        // Built once, at the first call. Each code from namedKeyCodes() must have a name, because
        // the result of keyName() is dereferenced directly.
        QHash<QString, std::uint16_t> names;
        for (const std::uint16_t code : Hotkey::namedKeyCodes())
            names.insert(*Hotkey::keyName(code), code);
        return names;
    }();
    static const QHash<int, QString> symbolNames = {
        {Qt::Key_Return, u"Enter"_s}, {Qt::Key_Enter, u"Enter"_s},         {Qt::Key_Tab, u"Tab"_s},
        {Qt::Key_Space, u"Space"_s},  {Qt::Key_Backspace, u"Backspace"_s}, {Qt::Key_Escape, u"Esc"_s},
        {Qt::Key_Home, u"Home"_s},    {Qt::Key_PageUp, u"Page Up"_s},      {Qt::Key_Delete, u"Delete"_s},
        {Qt::Key_End, u"End"_s},      {Qt::Key_PageDown, u"Page Down"_s},  {Qt::Key_Left, u"Left"_s},
        {Qt::Key_Right, u"Right"_s},  {Qt::Key_Down, u"Down"_s},           {Qt::Key_Up, u"Up"_s},
        {Qt::Key_Print, u"PrtSc"_s},  {Qt::Key_SysReq, u"PrtSc"_s}};
    // Qt key to shown name, then name to code: Qt::Key_A is the character "A", and Qt::Key_F5
    // gives "F" with F5 - F1 + 1 = 5, so "F5". Space is left out of the character range because
    // symbolNames has already named it. A name the table lacks gives nullopt.
    QString name = symbolNames.value(qtKey);
    if (name.isEmpty() && qtKey > Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde)
        name = QChar(qtKey);
    else if (name.isEmpty() && qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F20)
        name = u'F' + QString::number(qtKey - Qt::Key_F1 + 1);
    const auto it = byName.constFind(name);
    return it == byName.cend() ? std::nullopt : std::optional(*it);
}

qint64 HotkeyRecorder::modifiersFromQt(Qt::KeyboardModifiers modifiers) {
    // Qt's flags and the stored bits are numbered separately, so each is carried over by itself;
    // others, such as the keypad flag, fall away.
    qint64 set = 0;
    if (modifiers & Qt::MetaModifier)
        set |= HotkeyModifiers::super;
    if (modifiers & Qt::AltModifier)
        set |= HotkeyModifiers::alt;
    if (modifiers & Qt::ControlModifier)
        set |= HotkeyModifiers::control;
    if (modifiers & Qt::ShiftModifier)
        set |= HotkeyModifiers::shift;
    return set;
}

} // namespace glintfold
