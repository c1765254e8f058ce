/*
 * Turns the desktop portal's asynchronous screenshot request into one blocking call. A nested
 * event loop runs until an answer, the portal's disappearance or a timeout ends it, and the
 * outcome is then read from a heap record shared with the callback. The record outlives the call,
 * so the callback can tell a late answer from an awaited one.
 */
#include "PortalScreenshot.h"

#include "ImageLoading.h"
#include "PortalRequest.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <memory>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

namespace {

const QString portal = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;

} // namespace

// Reads the version property only to see whether it can be read: without the portal or the
// interface an error comes back instead of a reply. Blocks for up to five seconds.
bool PortalScreenshot::available() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(portal, portalPath, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    call << u"org.freedesktop.portal.Screenshot"_s << u"version"_s;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

PortalScreenshot::Outcome PortalScreenshot::take(const Waiting& waiting) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {Outcome::Status::failed, {}, u"D-Bus 세션 버스가 없습니다"_s};
    QEventLoop loop;
    // Outlives this call: an answer that comes after the wait ended still has its file removed.
    struct Answer {
        bool waited = true;
        bool answered = false;
        std::optional<uint> code;
        QVariantMap results;
        QString error;
    };
    const auto answer = std::make_shared<Answer>();
    bool asked = false, portalGone = false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        portal, portalPath, u"org.freedesktop.portal.Screenshot"_s, u"Screenshot"_s);
    call << QString();
    // The portal going away ends the wait: it would never answer.
    QDBusServiceWatcher watcher(portal, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, [&] {
        portalGone = true;
        loop.quit();
    });
    const QPointer<QEventLoop> waitingLoop(&loop);
    // The callback may run after take() has returned, so it holds the record and a guarded loop
    // pointer by value and no local by reference.
    PortalRequest::start(
        bus, call, {{u"interactive"_s, false}}, nullptr,
        [answer, waitingLoop](std::optional<uint> response, const QVariantMap& values, const QString& why) {
            if (!answer->waited) {
                const QUrl late(values.value(u"uri"_s).toString());
                if (late.isLocalFile())
                    QFile::remove(late.toLocalFile());
                return;
            }
            answer->code = response;
            answer->results = values;
            answer->error = why;
            answer->answered = true;
            if (waitingLoop)
                waitingLoop->quit();
        });
    // The answer may already be in when start() returns. A quit() before exec() is lost, so
    // entering the loop then would sit out the whole timeout.
    if (!answer->answered) {
        if (waiting.mayAsk)
            QTimer::singleShot(askingAfterMs, &loop, [&] {
                asked = true;
                if (waiting.asking)
                    waiting.asking();
            });
        // Where the desktop may ask, asking() is due at 1500 ms and the end at 900000 ms. Both
        // timers have the loop as context and go with it.
        QTimer::singleShot(waiting.mayAsk ? giveUpAfterMs : waiting.answerWithin, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // From here on an answer counts as late: the callback removes its file and leaves the record
    // alone.
    answer->waited = false;
    const std::optional<uint> code = answer->code;
    const QVariantMap results = answer->results;
    // An answer that got in before the portal went away still counts.
    if (portalGone && !answer->answered)
        return {Outcome::Status::failed, {}, u"화면 캡처 포털이 답하기 전에 멈췄습니다"_s};
    if (!answer->answered)
        return {Outcome::Status::failed,
                {},
                waiting.mayAsk
                    ? u"데스크톱의 질문에 답이 없어 캡처를 멈췄습니다"_s
                    : u"데스크톱의 화면 캡처 서비스가 %1초 동안 답하지 않아 캡처를 멈췄습니다"_s.arg(
                          waiting.answerWithin / 1000.0)};
    if (!code)
        return {Outcome::Status::failed, {}, answer->error};
    // 0 taken, 1 cancelled by the user, 2 anything else (a refusal among it).
    if (*code != 0)
        return {Outcome::Status::denied, {}, {}, asked};
    // A missing uri gives an empty URL, which is no local file, so the request ends as failed.
    const QUrl uri(results.value(u"uri"_s).toString());
    if (!uri.isLocalFile())
        return {Outcome::Status::failed, {}, u"화면 캡처 포털이 파일을 주지 않았습니다"_s};
    const QString path = uri.toLocalFile();
    QImage image = ImageLoading::read(path);
    // Made for this request: nothing of it stays behind, in /tmp or in the user's pictures.
    QFile::remove(path);
    if (image.isNull())
        return {Outcome::Status::failed, {}, u"화면 캡처 포털의 그림을 읽지 못했습니다"_s};
    return {Outcome::Status::taken, std::move(image), {}, asked};
}

} // namespace glintfold::wayland
