#include "HotkeyRecorder.h"

#include "CaptureNaming.h"

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {
constexpr std::uint16_t escapeKey = 53;
constexpr qint64 memberBits =
    HotkeyModifiers::command | HotkeyModifiers::option | HotkeyModifiers::control | HotkeyModifiers::shift;
} // namespace

HotkeyRecorder::HotkeyRecorder(AppModel& model, Which which, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_which(which) {}

// A recording never outlives its view: the hotkeys are always registered again.
HotkeyRecorder::~HotkeyRecorder() {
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
    if (keyCode == escapeKey && set.isEmpty()) {
        stop(); // cancelled: nothing changes
        return true;
    }
    const Hotkey candidate{std::uint16_t(keyCode), set};
    if (keyCode < 0 || keyCode > 0xFFFF || !candidate.isValid()) {
        m_rejected = invalidText;
    } else if (candidate == other()) {
        m_rejected = clashText;
    } else {
        AppSettings s = m_model.settings();
        (m_which == Which::capture ? s.hotkey : s.clipboardHotkey) = candidate;
        m_model.setSettings(s);
        stop();
        return true;
    }
    Q_EMIT changed();
    return true;
}

bool HotkeyRecorder::handleKeyEvent(quint32 nativeKey, int qtKey, int qtModifiers) {
    if (!m_recording)
        return false;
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
    // US ANSI positions: the letters and digits in key-code order, then the function keys.
    static constexpr char letters[] = "ASDFHGZXCV?BQWERYT";
    static constexpr std::uint16_t digitCodes[] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
    static constexpr std::uint16_t functionCodes[] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                                      103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
    static const QHash<int, std::uint16_t> others = {
        {Qt::Key_O, 31},         {Qt::Key_U, 32},      {Qt::Key_I, 34},         {Qt::Key_P, 35},
        {Qt::Key_L, 37},         {Qt::Key_J, 38},      {Qt::Key_K, 40},         {Qt::Key_N, 45},
        {Qt::Key_M, 46},         {Qt::Key_Return, 36}, {Qt::Key_Tab, 48},       {Qt::Key_Space, 49},
        {Qt::Key_Backspace, 51}, {Qt::Key_Escape, 53}, {Qt::Key_Home, 115},     {Qt::Key_PageUp, 116},
        {Qt::Key_Delete, 117},   {Qt::Key_End, 119},   {Qt::Key_PageDown, 121}, {Qt::Key_Left, 123},
        {Qt::Key_Right, 124},    {Qt::Key_Down, 125},  {Qt::Key_Up, 126}};
    for (std::uint16_t i = 0; i < std::size(letters) - 1; ++i)
        if (letters[i] != '?' && qtKey == Qt::Key_A + (letters[i] - 'A'))
            return i;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return digitCodes[qtKey - Qt::Key_0];
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F20)
        return functionCodes[qtKey - Qt::Key_F1];
    if (const auto it = others.constFind(qtKey); it != others.cend())
        return *it;
    return std::nullopt;
}

qint64 HotkeyRecorder::modifiersFromQt(Qt::KeyboardModifiers modifiers) {
    qint64 set = 0;
    if (modifiers & Qt::MetaModifier)
        set |= HotkeyModifiers::command;
    if (modifiers & Qt::AltModifier)
        set |= HotkeyModifiers::option;
    if (modifiers & Qt::ControlModifier)
        set |= HotkeyModifiers::control;
    if (modifiers & Qt::ShiftModifier)
        set |= HotkeyModifiers::shift;
    return set;
}

QString PrefixField::commit(AppModel& model, const QString& typed) {
    const QString clean = CaptureNaming::sanitizedPrefix(typed);
    AppSettings s = model.settings();
    s.filenamePrefix = clean;
    model.setSettings(s);
    return clean;
}

QString PrefixField::previewSuffix(ImageFormat format) {
    return u"-0001."_s + fileExtension(format);
}

} // namespace glintfold
