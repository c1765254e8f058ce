#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace glintfold {

// One call to an xdg-desktop-portal method that answers through a Request object: the call goes out
// with a handle token of ours, and the answer is the Response signal of the request object named
// after our connection and that token. The signal counts only when the portal itself sends it.
class PortalRequest final : public QObject {
    Q_OBJECT

public:
    // response: 0 done, 1 cancelled by the user, 2 other (a refusal among them); none when the call
    // itself failed, with the reason.
    using Done =
        std::function<void(std::optional<uint> response, const QVariantMap& results, const QString& error)>;

    // `call` has every argument but the options, which come last with the handle token added.
    // `done` runs once, on this thread, unless `context` is gone by then.
    static void start(QDBusConnection bus, QDBusMessage call, QVariantMap options, QObject* context,
                      Done done);

    // An error reply, said for the user: the bus's own errors in Korean, a portal's as it words them.
    [[nodiscard]] static QString describe(const QDBusMessage& error);

    // A token for handle and session names: letters and digits only, as the portal wants.
    [[nodiscard]] static QString newToken();

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap& results, const QDBusMessage& message);

private:
    PortalRequest(QDBusConnection bus, QString path, QObject* context, Done done);
    void finish(std::optional<uint> response, const QVariantMap& results, const QString& error);

    QDBusConnection m_bus;
    QString m_path;
    QString m_portal; // the portal's unique name, once its reply to the call has come
    QList<std::tuple<uint, QVariantMap, QString>> m_early;
    QPointer<QObject> m_context;
    bool m_hasContext;
    Done m_done;
};

} // namespace glintfold
