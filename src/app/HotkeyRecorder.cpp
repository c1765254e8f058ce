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
