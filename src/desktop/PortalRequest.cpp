/*
 * Sends one call to the desktop portal over D-Bus and passes the answer, or the reason there is
 * none, to a callback at most once. The request's object path is worked out beforehand so that the
 * Response signal is subscribed to before the call goes out. The method reply then tells which bus
 * name is the portal, and signals that came sooner are held until that is known. The request
 * object is owned by nobody else: it deletes itself when it finishes.
 */
#include "PortalRequest.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace glintfold {

QString PortalRequest::describe(const QDBusMessage& error) {
    // The bus's own errors are English sentences for developers ("Message recipient disconnected from
    // message bus without replying"): the user hears what they mean.
    static const QStringList gone{
        u"org.freedesktop.DBus.Error.NoReply"_s,        u"org.freedesktop.DBus.Error.Disconnected"_s,
        u"org.freedesktop.DBus.Error.ServiceUnknown"_s, u"org.freedesktop.DBus.Error.NameHasNoOwner"_s,
        u"org.freedesktop.DBus.Error.Timeout"_s,        u"org.freedesktop.DBus.Error.TimedOut"_s};
    static const QStringList missing{u"org.freedesktop.DBus.Error.UnknownMethod"_s,
                                     u"org.freedesktop.DBus.Error.UnknownInterface"_s,
                                     u"org.freedesktop.DBus.Error.UnknownObject"_s};
    if (gone.contains(error.errorName()))
        return u"데스크톱 포털 서비스가 답하지 않고 멈췄습니다"_s;
    if (missing.contains(error.errorName()))
        return u"데스크톱 포털에 이 기능이 없습니다"_s;
    // Other errors keep their own text, or their name when the text is empty.
    return error.errorMessage().isEmpty() ? error.errorName() : error.errorMessage();
}

QString PortalRequest::newToken() {
    // Id128 gives 32 hex digits without braces or dashes, since a D-Bus path element allows just
    // letters, digits and underscores.
    return u"glintfold"_s + QUuid::createUuid().toString(QUuid::Id128);
}

PortalRequest::PortalRequest(QDBusConnection bus, QString path, QObject* context, Done done)
    : m_bus(std::move(bus))
    , m_path(std::move(path))
    , m_context(context)
    , m_hasContext(context != nullptr)
    , m_done(std::move(done)) {}

void PortalRequest::start(QDBusConnection bus, QDBusMessage call, QVariantMap options, QObject* context,
                          Done done) {
    const QString token = newToken();
    options.insert(u"handle_token"_s, token);
    // The unique name ":1.42" becomes "1_42", the form the portal uses in the request's path.
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString path = u"/org/freedesktop/portal/desktop/request/"_s + sender + u'/' + token;
    auto* request = new PortalRequest(bus, path, context, std::move(done));
    // Matched on the path alone: the portal may be started by this very call, and Qt resolves a
    // service name given here only later, dropping what comes first. The sender is checked below.
    bus.connect(QString(), path, u"org.freedesktop.portal.Request"_s, u"Response"_s, request,
                SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
    // The options go last, so the caller passes the call with its other arguments already in place
    // and without the options map.
    call << options;
    // The 30 seconds limit the wait for the method reply, not for the Response signal, which may
    // depend on the user.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 30000), request);
    connect(watcher, &QDBusPendingCallWatcher::finished, request, [request, watcher] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() != QDBusMessage::ReplyMessage)
            return request->finish(std::nullopt, {}, describe(reply));
        // From here on onResponse compares senders instead of storing. If no stored signal came
        // from this sender, the request stays alive and waits.
        request->m_portal = reply.service();
        for (const auto& [response, results, from] : std::exchange(request->m_early, {}))
            if (from == request->m_portal)
                return request->finish(response, results, {});
    });
}

void PortalRequest::onResponse(uint response, const QVariantMap& results, const QDBusMessage& message) {
    // An empty m_portal means the method reply has not arrived, so the sender cannot be judged
    // yet.
    if (m_portal.isEmpty()) {
        m_early.append({response, results, message.service()});
        return;
    }
    if (message.service() == m_portal) // anyone else's word on our request counts for nothing
        finish(response, results, {});
}

void PortalRequest::finish(std::optional<uint> response, const QVariantMap& results, const QString& error) {
    m_bus.disconnect(QString(), m_path, u"org.freedesktop.portal.Request"_s, u"Response"_s, this,
                     SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
    // Taking the callback out first means a second finish finds none to run. m_hasContext tells a
    // request made without a context, which still gets its answer, from one whose context has
    // since been destroyed, which does not.
    const Done done = std::exchange(m_done, nullptr);
    if (done && (!m_hasContext || m_context))
        done(response, results, error);
    // Deferred because this can run inside a signal handler of the request or of its child
    // watcher.
    deleteLater();
}

} // namespace glintfold
