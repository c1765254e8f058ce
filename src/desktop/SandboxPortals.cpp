#include "SandboxPortals.h"

#include "PortalRequest.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;

QDBusMessage portalCall(const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(portalService, portalPath, u"org.freedesktop.portal."_s + interface,
                                          method);
}

// A descriptor that names the file without reading it, as the portals take them: they find the
// path through /proc and check that the sandbox may see it.
class PathDescriptor {
public:
    explicit PathDescriptor(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC)) {}
    ~PathDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PathDescriptor(const PathDescriptor&) = delete;
    PathDescriptor& operator=(const PathDescriptor&) = delete;

    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    // QDBusUnixFileDescriptor keeps a copy of its own.
    [[nodiscard]] QDBusUnixFileDescriptor forBus() const { return QDBusUnixFileDescriptor(m_fd); }

private:
    int m_fd;
};

} // namespace

bool insideFlatpak(const QString& infoFile) {
    return QFileInfo::exists(infoFile);
}

Result<Done, QString> trashThroughPortal(QDBusConnection bus, const QString& path) {
    const PathDescriptor file(path);
    if (!file.isOpen())
        return u"파일을 열 수 없습니다: "_s + QString::fromLocal8Bit(std::strerror(errno));
    QDBusMessage call = portalCall(u"Trash"_s, u"TrashFile"_s);
    call << QVariant::fromValue(file.forBus());
    // Moving within the home folder takes the portal a moment; the window waits at most this long.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10'000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return u"데스크톱의 휴지통 포털이 응답하지 않았습니다 ("_s + reply.errorMessage() + u')';
    // 1 when the portal moved it; 0 when it could not (no trash on that disk, no permission).
    if (reply.arguments().value(0).toUInt() != 1)
        return u"데스크톱이 이 파일을 휴지통으로 옮기지 못했습니다."_s;
    return Done{};
}

void revealThroughPortal(QDBusConnection bus, const QString& path, std::function<void()> unanswered) {
    const PathDescriptor file(path);
    if (!file.isOpen() || !bus.isConnected())
        return unanswered();
    QDBusMessage call = portalCall(u"OpenURI"_s, u"OpenDirectory"_s);
    call << QString() << QVariant::fromValue(file.forBus());
    PortalRequest::start(bus, call, {}, nullptr,
                         [unanswered = std::move(unanswered)](std::optional<uint> response,
                                                              const QVariantMap&, const QString&) {
                             // 1: the user dismissed the desktop's choice of program; nothing more to do.
                             if (!response || *response == 2)
                                 unanswered();
                         });
}

void notifyThroughPortal(QDBusConnection bus, const QString& title, const QString& body, const QImage& image,
                         bool isError) {
    QVariantMap notification{
        {u"title"_s, title}, {u"body"_s, body}, {u"priority"_s, isError ? u"high"_s : u"normal"_s}};
    if (!image.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buffer, "PNG");
        // A serialised GIcon: ("bytes", <ay>).
        QDBusArgument icon;
        icon.beginStructure();
        icon << u"bytes"_s << QDBusVariant(png);
        icon.endStructure();
        notification.insert(u"icon"_s, QVariant::fromValue(icon));
    }
    QDBusMessage call = portalCall(u"Notification"_s, u"AddNotification"_s);
    // The same id each time: the desktop replaces the last capture's notification with this one.
    call << u"capture"_s << notification;
    // Never waited for: a slow portal must not hold up the windows.
    bus.asyncCall(call, 5000);
}

BackgroundPortalLoginStart::BackgroundPortalLoginStart(QDBusConnection bus, Preferences& preferences)
    : m_bus(std::move(bus))
    , m_preferences(preferences) {}

bool BackgroundPortalLoginStart::isEnabled() const {
    return m_preferences.flag(recordKey);
}

void BackgroundPortalLoginStart::change(bool on, Done done) {
    QDBusMessage call = portalCall(u"Background"_s, u"RequestBackground"_s);
    call << QString();
    const QVariantMap options{{u"reason"_s, u"로그인할 때 트레이에서 시작해 단축키로 캡처합니다."_s},
                              {u"autostart"_s, on},
                              {u"commandline"_s, QStringList{u"glintfold"_s}}, // the sandbox's command
                              {u"dbus-activatable"_s, false}};
    PortalRequest::start(
        m_bus, call, options, &m_requests,
        [this, on, done = std::move(done)](std::optional<uint> response, const QVariantMap& results,
                                           const QString& error) {
            if (!response)
                return done(u"데스크톱의 백그라운드 포털에 닿을 수 없습니다 ("_s + error + u')');
            // The portal answers 0 with what it allowed; "autostart" is the fact.
            const bool holds = *response == 0 && results.value(u"autostart"_s).toBool() == on;
            if (*response == 0)
                m_preferences.setValue(recordKey, results.value(u"autostart"_s).toBool());
            else if (!on)
                m_preferences.setValue(recordKey, false);
            if (const QString unstored = m_preferences.commit(); !unstored.isEmpty())
                return done(unstored);
            if (holds)
                return done(std::nullopt);
            done(on ? u"데스크톱이 로그인할 때 시작하도록 허락하지 않았습니다."_s
                    : u"데스크톱이 로그인할 때 시작을 끄지 못했습니다."_s);
        });
}

} // namespace glintfold
