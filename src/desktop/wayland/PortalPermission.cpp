#include "PortalPermission.h"

#include "AppScope.h"
#include "PortalScreenshot.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

namespace {

const QString storeService = u"org.freedesktop.impl.portal.PermissionStore"_s;
const QString storePath = u"/org/freedesktop/impl/portal/PermissionStore"_s;

} // namespace

PortalPermission::PortalPermission(bool screenCopyAvailable)
    : m_screenCopy(screenCopyAvailable) {}

QStringList PortalPermission::answersOnRecord() {
    QDBusMessage call = QDBusMessage::createMethodCall(storeService, storePath, storeService, u"Lookup"_s);
    call << u"screenshot"_s << u"screenshot"_s;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // a{sas}: application id → its answers.
    const QDBusArgument table = reply.arguments().first().value<QDBusArgument>();
    QMap<QString, QStringList> permissions;
    table >> permissions;
    return permissions.value(knownAs());
}

bool PortalPermission::mayAsk() const {
    if (m_screenCopy ||
        !qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(u"GNOME"_s, Qt::CaseInsensitive))
        return false;
    return !m_grantedOnRecord;
}

bool PortalPermission::check() {
    m_refusal = Refusal::none;
    if (m_screenCopy)
        return true;
    const QStringList answers = answersOnRecord();
    m_grantedOnRecord = answers.contains(u"yes"_s);
    // "no" is a refusal the user gave.
    if (answers.contains(u"no"_s)) {
        m_refusal = Refusal::onRecord;
        return false;
    }
    // Nothing on record: the portal decides when asked, and its last answer stands until then.
    if (m_refusedNow)
        m_refusal = Refusal::whenAsked;
    return !m_refusedNow;
}

bool PortalPermission::request() {
    if (m_screenCopy)
        return true;
    // A picture nobody keeps: asking for one is what makes the desktop ask the user.
    const bool taken = PortalScreenshot::take().status == PortalScreenshot::Outcome::Status::taken;
    noteAnswer(taken);
    return taken;
}

CaptureError PortalPermission::refused(bool userWasAsked) const {
    if (userWasAsked)
        return CaptureError::permissionDenied(
            u"데스크톱의 질문에서 화면 캡처를 허용하지 않았습니다. 캡처하려면 다시 캡처해 "_s
            u"질문에서 허용을 누르거나, "_s +
            settingsPlace() + u"에서 Glintfold를 허용해 주세요."_s);
    return CaptureError::permissionDenied(u"데스크톱이 화면 캡처를 허용하지 않았습니다. "_s +
                                          settingsPlace() + u"에서 Glintfold의 화면 캡처를 허용해 주세요."_s);
}

void PortalPermission::openSettings() {
    // The desktop's own place for application permissions, where one is known.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (desktop.contains(u"GNOME"_s, Qt::CaseInsensitive) &&
        !QStandardPaths::findExecutable(u"gnome-control-center"_s).isEmpty())
        QProcess::startDetached(u"gnome-control-center"_s, {u"applications"_s});
    else if (desktop.contains(u"KDE"_s, Qt::CaseInsensitive) &&
             !QStandardPaths::findExecutable(u"systemsettings"_s).isEmpty())
        QProcess::startDetached(u"systemsettings"_s, {u"kcm_app-permissions"_s});
}

QString PortalPermission::settingsPlace() const {
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (desktop.contains(u"GNOME"_s, Qt::CaseInsensitive))
        return u"설정 › 앱 › Glintfold"_s;
    if (desktop.contains(u"KDE"_s, Qt::CaseInsensitive))
        return u"시스템 설정 › 앱 권한 › Glintfold"_s;
    return u"데스크톱의 화면 캡처(스크린샷 포털) 권한 설정"_s;
}

bool PortalPermission::resetRecord() {
    if (m_screenCopy)
        return true;
    QDBusMessage call =
        QDBusMessage::createMethodCall(storeService, storePath, storeService, u"DeletePermission"_s);
    call << u"screenshot"_s << u"screenshot"_s << knownAs();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    // No entry to delete is no failure: there is nothing recorded.
    const bool erased = reply.type() == QDBusMessage::ReplyMessage ||
                        reply.errorName() == u"org.freedesktop.portal.Error.NotFound"_s;
    if (erased)
        m_refusedNow = false; // the desktop asks afresh
    return erased;
}

namespace {
// Written once, at start, before any thread reads it.
bool registered = false;
} // namespace

void PortalPermission::registerApplication() {
    // Before any portal call: a portal reads the caller's id once, at its first request.
    if (AppScope::ensure(appId)) {
        registered = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.freedesktop.portal.Desktop"_s, u"/org/freedesktop/portal/desktop"_s,
        u"org.freedesktop.host.portal.Registry"_s, u"Register"_s);
    call << appId << QVariantMap();
    // Absent before portal 1.18: the portal then knows this program by no name.
    registered =
        QDBusConnection::sessionBus().call(call, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
}

QString PortalPermission::knownAs() {
    return registered ? appId : QString();
}

} // namespace glintfold::wayland
