#pragma once

#include "DesktopServices.h"
#include "NoticeBoard.h"
#include "Preferences.h"

#include <QObject>
#include <QString>

namespace glintfold {

// The screen-capture permission: whether it is granted and why not, the bookkeeping across versions
// that tells when a record must be reset, and the commands that ask for it again.
class PermissionController final : public QObject {
    Q_OBJECT

public:
    // Preferences keys of the bookkeeping, beside the settings.
    static inline const QString didLaunchBeforeKey = QStringLiteral("didLaunchBefore");
    static inline const QString lastLaunchedVersionKey = QStringLiteral("lastLaunchedVersion");
    static inline const QString permissionGrantedVersionKey = QStringLiteral("permissionGrantedVersion");
    static inline const QString permissionResetPendingKey = QStringLiteral("permissionResetPending");

    // Checks the permission and keeps this launch's record.
    PermissionController(Preferences& prefs, ScreenPermission& permission, QString appVersion,
                         NoticeBoard& notices, QObject* parent = nullptr);

    [[nodiscard]] bool isGranted() const { return m_granted; }
    [[nodiscard]] bool needsReset() const { return m_needsReset; }
    // Why it is missing, where the desktop tells (changes with grantedChanged).
    [[nodiscard]] ScreenPermission::Refusal refusal() const { return m_refusal; }
    // Where the user grants it on this desktop, in Korean.
    [[nodiscard]] QString place() const { return m_permission.settingsPlace(); }

    // Asks the desktop again, without prompting.
    void refresh();
    // Prompts; where the desktop will not, opens its settings.
    void request();
    // Erases a refusal the desktop keeps on record, so that asking shows the desktop's question again.
    void clearRefusalAndAsk();
    // Erases the record of a permission an update may have lost and asks again: by starting the
    // program anew where `canRelaunch`, in this process otherwise.
    void resetAndRequestAgain(bool canRelaunch);

    // The version of the program that runs.
    [[nodiscard]] const QString& appVersion() const { return m_appVersion; }

Q_SIGNALS:
    void grantedChanged();
    void needsResetChanged();
    void relaunch();

private:
    void setGranted(bool granted);
    void setNeedsReset(bool needsReset);
    void markGranted();

    Preferences& m_prefs;
    ScreenPermission& m_permission;
    QString m_appVersion;
    NoticeBoard& m_notices;
    bool m_granted = false;
    bool m_needsReset = false;
    ScreenPermission::Refusal m_refusal = ScreenPermission::Refusal::none;
};

} // namespace glintfold
