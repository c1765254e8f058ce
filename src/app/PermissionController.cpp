/*
 * Keeps whether the screen may be captured and whether the permission's record needs a reset, with
 * preferences carrying the bookkeeping from one launch to the next. The constructor settles both
 * by comparing the stored versions with the running one. Afterwards request() ends in refresh(),
 * which asks the desktop, updates the state and signals what changed; a grant found there also
 * clears a pending reset through markGranted().
 */
#include "PermissionController.h"

#include "PermissionRecovery.h"

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// A value stored under another type counts as missing, so no converted text is taken for a
// version.
std::optional<QString> storedString(const Preferences& prefs, const QString& key) {
    const QVariant v = prefs.value(key);
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

} // namespace

PermissionController::PermissionController(Preferences& prefs, ScreenPermission& permission,
                                           QString appVersion, NoticeBoard& notices, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_permission(permission)
    , m_appVersion(std::move(appVersion))
    , m_notices(notices) {
    // All three are read before the running version is stored below; read after that, the last
    // version would always equal the current one.
    const bool launchedBefore = prefs.flag(didLaunchBeforeKey);
    const auto lastVersion = storedString(prefs, lastLaunchedVersionKey);
    const auto grantedVersion = storedString(prefs, permissionGrantedVersionKey);
    // Only where a permission goes with the program's build can an update have lost it.
    if (!m_permission.lostByUpdates())
        prefs.remove(permissionResetPendingKey);
    else if (PermissionRecovery::becamePending(launchedBefore, lastVersion, grantedVersion, m_appVersion))
        prefs.setValue(permissionResetPendingKey, true);
    prefs.setValue(lastLaunchedVersionKey, m_appVersion);
    m_granted = m_permission.check();
    // A grant found now outweighs the pending mark perhaps set above, so m_needsReset is read only
    // after this.
    if (m_granted) {
        prefs.setValue(permissionGrantedVersionKey, m_appVersion);
        prefs.remove(permissionResetPendingKey);
    }
    m_refusal = m_permission.refusal();
    m_needsReset = prefs.flag(permissionResetPendingKey);
}

void PermissionController::setGranted(bool granted) {
    m_granted = granted;
    Q_EMIT grantedChanged();
}

void PermissionController::setNeedsReset(bool needsReset) {
    m_needsReset = needsReset;
    Q_EMIT needsResetChanged();
}

void PermissionController::refresh() {
    const bool granted = m_permission.check();
    const ScreenPermission::Refusal refusal = m_permission.refusal();
    // The refusal is stored before either signal, so a handler of grantedChanged reads the new
    // one. When the grant changes too, setGranted() signals instead, and one refresh tells it
    // once.
    if (refusal != m_refusal) {
        m_refusal = refusal;
        if (granted == m_granted)
            Q_EMIT grantedChanged(); // the same answer for another reason
    }
    if (granted != m_granted)
        setGranted(granted);
    if (granted)
        markGranted();
}

void PermissionController::markGranted() {
    // Checked at every capture: the settings file is rewritten (and synced twice) only on a change.
    if (m_prefs.value(permissionGrantedVersionKey).toString() != m_appVersion)
        m_prefs.setValue(permissionGrantedVersionKey, m_appVersion);
    if (m_prefs.value(permissionResetPendingKey).isValid())
        m_prefs.remove(permissionResetPendingKey);
    if (m_needsReset)
        setNeedsReset(false);
}

void PermissionController::request() {
    if (!m_permission.request())
        m_permission.openSettings();
    refresh();
}

void PermissionController::clearRefusalAndAsk() {
    if (!m_permission.resetRecord())
        m_notices.warn(u"거부한 기록을 지우지 못했습니다. "_s + place() +
                       u"에서 Glintfold를 허용해 주세요."_s);
    request();
}

void PermissionController::resetAndRequestAgain(bool canRelaunch) {
    // On failure the pending mark stays, unless the request finds the permission granted.
    if (!m_permission.resetRecord()) {
        m_notices.warn(u"권한 기록을 지우지 못했습니다. "_s + place() +
                       u"에서 Glintfold의 권한을 지운 뒤 다시 허용해 주세요."_s);
        request();
        return;
    }
    // Removed before the relaunch, because the new process reads this key in its constructor.
    m_prefs.remove(permissionResetPendingKey);
    setNeedsReset(false);
    if (canRelaunch) {
        Q_EMIT relaunch();
        return;
    }
    request();
}

} // namespace glintfold
