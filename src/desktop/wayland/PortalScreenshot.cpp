#include "PortalScreenshot.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QTimer>
#include <QUrl>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

namespace {

const QString portal = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;

// Receives the Response signal of one request object, from the portal only.
class ResponseCatcher final : public QObject {
    Q_OBJECT
public:
    QString portalOwner; // the portal's unique name, once known
    std::optional<uint> code;
    QVariantMap results;
    QEventLoop loop;
    QList<std::tuple<uint, QVariantMap, QString>> early; // before the owner was known

public Q_SLOTS:
    void onResponse(uint response, const QVariantMap& values, const QDBusMessage& message) {
        if (portalOwner.isEmpty()) {
            early.append({response, values, message.service()});
            return;
        }
        take(response, values, message.service());
    }

public:
    void take(uint response, const QVariantMap& values, const QString& sender) {
        if (sender != portalOwner)
            return; // not the portal: somebody else's word on our request counts for nothing
        code = response;
        results = values;
        loop.quit();
    }
};

} // namespace

bool PortalScreenshot::available() {
    QDBusMessage call = QDBusMessage::createMethodCall(portal, portalPath, u"org.freedesktop.DBus.Properties"_s,
                                                       u"Get"_s);
    call << u"org.freedesktop.portal.Screenshot"_s << u"version"_s;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

PortalScreenshot::Outcome PortalScreenshot::take(int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {Outcome::Status::failed, {}, u"D-Bus 세션 버스가 없습니다"_s};
    // The request object's path is known before the call (sender and token), so the answer cannot
    // arrive before we listen for it.
    const QString token = u"glintfold"_s + QUuid::createUuid().toString(QUuid::Id128);
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString requestPath = u"/org/freedesktop/portal/desktop/request/"_s + sender + u'/' + token;
    ResponseCatcher catcher;
    // Matched on the path alone: the portal may be started by this very call, and Qt resolves a
    // name given here only later, dropping what comes before. The sender is checked in the slot.
    bus.connect(QString(), requestPath, u"org.freedesktop.portal.Request"_s, u"Response"_s, &catcher,
                SLOT(onResponse(uint, QVariantMap, QDBusMessage)));

    QDBusMessage call =
        QDBusMessage::createMethodCall(portal, portalPath, u"org.freedesktop.portal.Screenshot"_s, u"Screenshot"_s);
    call << QString() << QVariantMap{{u"interactive"_s, false}, {u"handle_token"_s, token}};
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {Outcome::Status::failed, {}, reply.errorMessage()};
    catcher.portalOwner = reply.service(); // the portal answered the call: that is its unique name
    for (const auto& [response, values, sender] : std::exchange(catcher.early, {}))
        catcher.take(response, values, sender);
    if (!catcher.code) {
        QTimer::singleShot(timeoutMs, &catcher.loop, &QEventLoop::quit);
        catcher.loop.exec();
    }
    bus.disconnect(QString(), requestPath, u"org.freedesktop.portal.Request"_s, u"Response"_s, &catcher,
                   SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
    if (!catcher.code)
        return {Outcome::Status::failed, {}, u"화면 캡처 포털이 답하지 않았습니다"_s};
    // 0 taken, 1 cancelled by the user, 2 anything else (a refusal among it).
    if (*catcher.code != 0)
        return {Outcome::Status::denied, {}, {}};
    const QUrl uri(catcher.results.value(u"uri"_s).toString());
    if (!uri.isLocalFile())
        return {Outcome::Status::failed, {}, u"화면 캡처 포털이 파일을 주지 않았습니다"_s};
    const QString path = uri.toLocalFile();
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    // Made for this request: nothing of it stays behind, in /tmp or in the user's pictures.
    QFile::remove(path);
    if (image.isNull())
        return {Outcome::Status::failed, {}, u"화면 캡처 포털의 그림을 읽지 못했습니다"_s};
    return {Outcome::Status::taken, std::move(image), {}};
}

} // namespace glintfold::wayland

#include "PortalScreenshot.moc"
