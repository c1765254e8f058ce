#pragma once

#include "AppModel.h"
#include "Autostart.h"
#include "HotkeyRecorder.h"
#include "PrefixField.h"
#include "ViewRules.h"

#include <QObject>
#include <QStringList>

namespace glintfold {

// The settings window's fields, and the export options the library's bottom bar shares with it:
// each reads the application model's settings and each change is one edit of them. The signals
// follow what a field depends on, so that a new capture or a hotkey refused re-evaluates only what
// it changes.
class SettingsForm final : public QObject {
    Q_OBJECT
    // --- keys
    Q_PROPERTY(glintfold::HotkeyRecorder* captureRecorder READ captureRecorder CONSTANT FINAL)
    Q_PROPERTY(glintfold::HotkeyRecorder* clipboardRecorder READ clipboardRecorder CONSTANT FINAL)
    Q_PROPERTY(bool hotkeyWarning READ hotkeyWarning NOTIFY hotkeysChanged FINAL)
    Q_PROPERTY(bool functionKeyHint READ functionKeyHint NOTIFY hotkeysChanged FINAL)
    Q_PROPERTY(bool clipboardHotkeyWarning READ clipboardHotkeyWarning NOTIFY hotkeysChanged FINAL)
    // What the desktop bound the keys to, where it binds them (else "").
    Q_PROPERTY(QString hotkeyTrigger READ hotkeyTrigger NOTIFY hotkeysChanged FINAL)
    Q_PROPERTY(QString clipboardHotkeyTrigger READ clipboardHotkeyTrigger NOTIFY hotkeysChanged FINAL)
    Q_PROPERTY(bool canConfigureHotkeys READ canConfigureHotkeys NOTIFY hotkeysChanged FINAL)
    Q_PROPERTY(QString hotkeysUnavailableHint READ hotkeysUnavailableHint NOTIFY hotkeysChanged FINAL)
    Q_PROPERTY(QString hotkeyBindingLines READ hotkeyBindingLines NOTIFY hotkeysChanged FINAL)
    Q_PROPERTY(QString copyDescription READ copyDescription NOTIFY hotkeysChanged FINAL)
    // --- capture
    // Whether there is a display to choose: two or more connected.
    Q_PROPERTY(bool choosesDisplay READ choosesDisplay NOTIFY displaysChanged FINAL)
    // The choices are declared QList<QString>, the type of the pop-up's list<string>: Qt 6.4's
    // qmllint takes QStringList, the same type, for another.
    Q_PROPERTY(QList<QString> displayChoices READ displayChoices NOTIFY displaysChanged FINAL)
    Q_PROPERTY(int displayChoice READ displayChoice WRITE setDisplayChoice NOTIFY displaysChanged FINAL)
    Q_PROPERTY(QString regionText READ regionText NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(QString regionButtonText READ regionButtonText NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(bool showPreviewAfterCapture READ showPreviewAfterCapture WRITE setShowPreviewAfterCapture
                   NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(bool copyToClipboardOnCapture READ copyToClipboardOnCapture WRITE setCopyToClipboardOnCapture
                   NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(bool playSound READ playSound WRITE setPlaySound NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(QString storeError READ storeError NOTIFY storeErrorChanged FINAL)
    Q_PROPERTY(bool startAtLogin READ startAtLogin WRITE setStartAtLogin NOTIFY startAtLoginChanged FINAL)
    // --- files
    Q_PROPERTY(QString saveDirectory READ saveDirectory NOTIFY foldersChanged FINAL)
    // QList<QString> as displayChoices.
    Q_PROPERTY(QList<QString> subfolderChoices READ subfolderChoices NOTIFY foldersChanged FINAL)
    Q_PROPERTY(int subfolderChoice READ subfolderChoice WRITE setSubfolderChoice NOTIFY foldersChanged FINAL)
    Q_PROPERTY(int imageFormat READ imageFormat WRITE setImageFormat NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(QString prefix READ prefix NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(QString prefixSuffix READ prefixSuffix NOTIFY fieldsChanged FINAL)
    // --- export and text (whether text is read at all is the search's: the view model's)
    Q_PROPERTY(int pdfPageMode READ pdfPageMode WRITE setPdfPageMode NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(bool searchablePdf READ searchablePdf WRITE setSearchablePdf NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(bool textRecognition READ textRecognition WRITE setTextRecognition NOTIFY fieldsChanged FINAL)

public:
    explicit SettingsForm(AppModel& model, QObject* parent = nullptr);

    [[nodiscard]] HotkeyRecorder* captureRecorder() { return &m_captureRecorder; }
    [[nodiscard]] HotkeyRecorder* clipboardRecorder() { return &m_clipboardRecorder; }
    // A refused registration is worth a warning only where the program registers keys at all.
    [[nodiscard]] bool hotkeyWarning() const {
        return !m_model.hotkeyRegistered() && m_model.hotkeysUnavailableHint().isEmpty();
    }
    [[nodiscard]] bool clipboardHotkeyWarning() const {
        return !m_model.clipboardHotkeyRegistered() && m_model.hotkeysUnavailableHint().isEmpty();
    }
    [[nodiscard]] bool functionKeyHint() const;
    [[nodiscard]] QString hotkeyTrigger() const { return triggerText(1); }
    [[nodiscard]] QString clipboardHotkeyTrigger() const { return triggerText(2); }
    [[nodiscard]] bool canConfigureHotkeys() const { return m_model.canConfigureHotkeys(); }
    Q_INVOKABLE void configureHotkeys() { m_model.configureHotkeys(); }
    [[nodiscard]] QString hotkeysUnavailableHint() const { return m_model.hotkeysUnavailableHint(); }
    [[nodiscard]] QString hotkeyBindingLines() const { return m_model.hotkeyBindingLines(); }
    // The binding lines on the clipboard, for the desktop's settings.
    Q_INVOKABLE void copyBindingLines();
    [[nodiscard]] QString copyDescription() const;

    [[nodiscard]] bool choosesDisplay() const { return m_model.displays().size() >= 2; }
    // "마우스가 있는 디스플레이 (자동)", then "N · name (W × H)" per display.
    [[nodiscard]] QStringList displayChoices() const;
    // 0 for the automatic choice (also when the chosen display is missing), else 1 + its position.
    [[nodiscard]] int displayChoice() const;
    void setDisplayChoice(int index);
    [[nodiscard]] QString regionText() const;
    [[nodiscard]] QString regionButtonText() const;
    [[nodiscard]] bool showPreviewAfterCapture() const { return m_model.settings().showPreviewAfterCapture; }
    void setShowPreviewAfterCapture(bool on);
    [[nodiscard]] bool copyToClipboardOnCapture() const {
        return m_model.settings().copyToClipboardOnCapture;
    }
    void setCopyToClipboardOnCapture(bool on);
    [[nodiscard]] bool playSound() const { return m_model.settings().playSound; }
    void setPlaySound(bool on);
    // "로그인할 때 시작": the autostart entry, read from disk each time (the desktop's own settings
    // may change it too), or the Background portal's last answer inside a sandbox.
    void setAutostart(LoginStart* autostart) { m_autostart = autostart; }
    [[nodiscard]] bool startAtLogin() const { return m_autostart && m_autostart->isEnabled(); }
    void setStartAtLogin(bool on);

    [[nodiscard]] QString saveDirectory() const { return m_model.settings().saveDirectoryPath; }
    // "기본 폴더", then every folder.
    [[nodiscard]] QStringList subfolderChoices() const;
    // -1 while the chosen folder is not (yet) among the folders.
    [[nodiscard]] int subfolderChoice() const;
    void setSubfolderChoice(int index);
    [[nodiscard]] int imageFormat() const { return int(m_model.settings().imageFormat); }
    void setImageFormat(int format);
    [[nodiscard]] QString prefix() const { return m_model.settings().filenamePrefix; }
    [[nodiscard]] QString prefixSuffix() const {
        return PrefixField::previewSuffix(m_model.settings().imageFormat);
    }
    // The prefix field's commit; returns what the field shows now.
    Q_INVOKABLE QString commitPrefix(const QString& typed) { return PrefixField::commit(m_model, typed); }

    [[nodiscard]] int pdfPageMode() const { return int(m_model.settings().pdfPageMode); }
    void setPdfPageMode(int mode);
    [[nodiscard]] bool searchablePdf() const { return m_model.settings().searchablePdf; }
    void setSearchablePdf(bool on);
    [[nodiscard]] bool textRecognition() const { return m_model.settings().textRecognition; }
    void setTextRecognition(bool on);
    // Why the last change could not be stored; the form shows the stored settings again.
    [[nodiscard]] QString storeError() const { return m_model.settingsStoreError(); }

Q_SIGNALS:
    void hotkeysChanged();
    void displaysChanged();
    void foldersChanged();
    void fieldsChanged();
    void startAtLoginChanged();
    void storeErrorChanged();

private:
    [[nodiscard]] QString triggerText(std::uint32_t id) const;

    AppModel& m_model;
    HotkeyRecorder m_captureRecorder;
    HotkeyRecorder m_clipboardRecorder;
    LoginStart* m_autostart = nullptr;
};

} // namespace glintfold
