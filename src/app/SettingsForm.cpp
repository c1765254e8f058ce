/*
 * Translates between the application model's settings and what the settings window's controls
 * understand: list positions, plain integers, switches and ready-made texts. Reads go straight to
 * the model, and writes go back to it as edits, whose change signals then make the window read
 * again. The exception is starting at login, which lives in the LoginStart object and answers
 * through a callback. The two pop-up lists share a layout, with the default at 0 and the real
 * entries from 1 on, and their getters and setters must agree on it.
 */
#include "SettingsForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace glintfold {

SettingsForm::SettingsForm(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_captureRecorder(model, HotkeyRecorder::Which::capture)
    , m_clipboardRecorder(model, HotkeyRecorder::Which::clipboard) {
    // Both recorders are constructed by now, so each can be handed the other's address.
    m_captureRecorder.setPartner(&m_clipboardRecorder);
    m_clipboardRecorder.setPartner(&m_captureRecorder);

    using F = SettingsField;
    // A setting newly shown in the form has to join one of these masks; otherwise its property is
    // not announced when it changes.
    onSettings(model, F::hotkey | F::clipboardHotkey, this, &SettingsForm::hotkeysChanged);
    onSettings(model, F::mode | F::fullScreenDisplay, this, &SettingsForm::displaysChanged);
    onSettings(model, F::saveDirectory | F::subfolder, this, &SettingsForm::foldersChanged);
    onSettings(model,
               F::region | F::showPreviewAfterCapture | F::copyToClipboardOnCapture | F::playSound |
                   F::imageFormat | F::filenamePrefix | F::pdfPageMode | F::searchablePdf |
                   F::textRecognition,
               this, &SettingsForm::fieldsChanged);
    for (auto signal : {&AppModel::hotkeyRegisteredChanged, &AppModel::clipboardHotkeyRegisteredChanged,
                        &AppModel::hotkeyTriggersChanged})
        connect(&model, signal, this, &SettingsForm::hotkeysChanged);
    connect(&model, &AppModel::displaysChanged, this, &SettingsForm::displaysChanged);
    connect(&model, &AppModel::foldersChanged, this, &SettingsForm::foldersChanged);
    connect(&model, &AppModel::settingsStoreErrorChanged, this, &SettingsForm::storeErrorChanged);
}

// --- keys

bool SettingsForm::functionKeyHint() const {
    // A registered F9 without modifiers gives the hint; Ctrl+F9 does not, nor does a key that is
    // not registered.
    const Hotkey& h = m_model.settings().hotkey;
    return m_model.hotkeyRegistered() && h.isFunctionKey() && h.modifiers.isEmpty();
}

QString SettingsForm::triggerText(std::uint32_t id) const {
    const std::optional<QString> trigger = m_model.hotkeyTrigger(id);
    return trigger ? u"데스크톱에 등록된 키: "_s + *trigger : QString();
}

void SettingsForm::copyBindingLines() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(hotkeyBindingLines());
}

QString SettingsForm::copyDescription() const {
    return u"보관함에 쌓으면서 같은 이미지를 클립보드에도 복사합니다. "_s +
           m_model.settings().hotkey.displayString() + u" 한 번으로 쌓기와 복사를 함께 합니다."_s;
}

// --- capture

QStringList SettingsForm::displayChoices() const {
    // The automatic entry takes place 0, so the display at position i of the model's list is
    // choice i + 1. displayChoice and setDisplayChoice count on this shift.
    QStringList choices{ViewRules::autoDisplay(m_model.tellsPointer()).name + u" (자동)"_s};
    for (const DisplayInfo& d : m_model.displays())
        choices.append(ViewRules::displayDescription(d));
    return choices;
}

int SettingsForm::displayChoice() const {
    const std::optional<DisplayInfo> chosen = m_model.fullScreenDisplay();
    if (!chosen)
        return 0;
    // Compared by UUID, which gives the position in the present list: with three displays and the
    // second one chosen, i is 1 and the choice is 2.
    for (qsizetype i = 0; i < m_model.displays().size(); ++i)
        if (m_model.displays()[i].uuid == chosen->uuid)
            return int(i) + 1;
    return 0;
}

// Zero and below return to the automatic choice. An index past the end is ignored: with two
// displays, 2 picks the last one and 3 changes nothing.
void SettingsForm::setDisplayChoice(int index) {
    if (index <= 0)
        m_model.setFullScreenDisplaySelection(std::nullopt);
    else if (index <= m_model.displays().size())
        m_model.setFullScreenDisplaySelection(m_model.displays()[index - 1].uuid);
}

QString SettingsForm::regionText() const {
    const auto& region = m_model.settings().region;
    return region ? ViewRules::regionLabel(region) : u"지정되지 않음"_s;
}

QString SettingsForm::regionButtonText() const {
    return m_model.settings().region ? u"다시 지정…"_s : u"영역 지정…"_s;
}

void SettingsForm::setShowPreviewAfterCapture(bool on) {
    m_model.edit([on](AppSettings& s) { s.showPreviewAfterCapture = on; });
}

void SettingsForm::setCopyToClipboardOnCapture(bool on) {
    m_model.edit([on](AppSettings& s) { s.copyToClipboardOnCapture = on; });
}

void SettingsForm::setPlaySound(bool on) {
    m_model.edit([on](AppSettings& s) { s.playSound = on; });
}

void SettingsForm::setStartAtLogin(bool on) {
    // Asking for the state that already holds starts no change and sends no signal.
    if (!m_autostart || on == startAtLogin())
        return;
    // The answer may come after the form is gone, so the callback holds a QPointer and checks it
    // before touching any member.
    m_autostart->change(on, [self = QPointer(this)](const std::optional<QString>& failed) {
        if (!self)
            return;
        if (failed)
            self->m_model.show(Notice::make(*failed, true));
        Q_EMIT self->startAtLoginChanged(); // also when it failed: the switch goes back to what holds
    });
}

// --- files

QStringList SettingsForm::subfolderChoices() const {
    return QStringList{u"기본 폴더"_s} + m_model.folders();
}

// Unlike displayChoice, a missing choice is not shown as the default. With folders A and B, a
// subfolder of B gives 2, none gives 0, and a C that is not listed gives -1.
int SettingsForm::subfolderChoice() const {
    const std::optional<QString>& chosen = m_model.settings().subfolder;
    if (!chosen)
        return 0;
    const qsizetype at = m_model.folders().indexOf(*chosen);
    return at < 0 ? -1 : int(at) + 1;
}

// Only 0 clears the subfolder. The -1 that subfolderChoice may return is ignored here, so handing
// it back does not lose the stored name.
void SettingsForm::setSubfolderChoice(int index) {
    if (index == 0)
        m_model.edit([](AppSettings& s) { s.subfolder.reset(); });
    else if (index > 0 && index <= m_model.folders().size())
        m_model.edit([name = m_model.folders()[index - 1]](AppSettings& s) { s.subfolder = name; });
}

void SettingsForm::setImageFormat(int format) {
    m_model.edit([format](AppSettings& s) {
        // Any number other than the JPEG one becomes PNG, so no value outside the enum reaches the
        // settings.
        s.imageFormat = format == int(ImageFormat::jpeg) ? ImageFormat::jpeg : ImageFormat::png;
    });
}

// --- export and text

void SettingsForm::setPdfPageMode(int mode) {
    m_model.edit([mode](AppSettings& s) {
        // As with the image format, an unknown number falls back, here to fitting the page to the
        // image.
        s.pdfPageMode = mode == int(PDFPageMode::a4) ? PDFPageMode::a4 : PDFPageMode::fitImage;
    });
}

void SettingsForm::setSearchablePdf(bool on) {
    m_model.edit([on](AppSettings& s) { s.searchablePdf = on; });
}

void SettingsForm::setTextRecognition(bool on) {
    m_model.edit([on](AppSettings& s) { s.textRecognition = on; });
}

} // namespace glintfold
