#include "AppScope.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

namespace {

const QString systemd = u"org.freedesktop.systemd1"_s;
const QString systemdPath = u"/org/freedesktop/systemd1"_s;
const QString manager = u"org.freedesktop.systemd1.Manager"_s;
constexpr int jobMs = 2000;

// a(sv), the properties of a transient unit.
struct UnitProperty {
    QString name;
    QDBusVariant value;
};
QDBusArgument& operator<<(QDBusArgument& out, const UnitProperty& p) {
    out.beginStructure();
    out << p.name << p.value;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, UnitProperty& p) {
    in.beginStructure();
    in >> p.name >> p.value;
    in.endStructure();
    return in;
}
// a(sa(sv)), the auxiliary units (none here).
struct AuxiliaryUnit {
    QString name;
    QList<UnitProperty> properties;
};
QDBusArgument& operator<<(QDBusArgument& out, const AuxiliaryUnit& u) {
    out.beginStructure();
    out << u.name << u.properties;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, AuxiliaryUnit& u) {
    in.beginStructure();
    in >> u.name >> u.properties;
    in.endStructure();
    return in;
}

// Receives the manager's JobRemoved signals while a job runs.
class JobWatch final : public QObject {
    Q_OBJECT
public:
    QString job;
    QString result;
    QEventLoop loop;
public Q_SLOTS:
    // JobRemoved(u id, o job, s unit, s result), taken as the whole message: Qt 6.4 connected no
    // slot with the typed arguments (uint, QDBusObjectPath, QString, QString).
    void removed(const QDBusMessage& message) {
        const QVariantList a = message.arguments();
        if (a.size() != 4 || a[1].value<QDBusObjectPath>().path() != job)
            return;
        result = a[3].toString();
        loop.quit();
    }
};

} // namespace

QString AppScope::unitOf(const QByteArray& cgroupFile) {
    // The unified hierarchy's line ("0::PATH") where it names a unit, else the systemd one
    // ("N:name=systemd:PATH"): the last component of the path that is a scope or a service.
    QString unified, legacy;
    for (const QByteArray& line : cgroupFile.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(u"0::"_s))
            unified = text.mid(3);
        else if (const qsizetype at = text.indexOf(u":name=systemd:"_s); at >= 0)
            legacy = text.mid(at + 14);
    }
    for (const QString& path : {unified, legacy}) {
        const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
        for (auto it = parts.crbegin(); it != parts.crend(); ++it)
            if (it->endsWith(u".scope"_s) || it->endsWith(u".service"_s))
                return *it;
    }
    return {};
}

QString AppScope::appIdOf(const QString& unit) {
    // xdg-desktop-portal's own pattern (1.16): an optional launcher, the id (three dotted parts at
    // least), an optional random part after "-" or "@", an optional "-autostart".
    static const QRegularExpression pattern(
        u"^app-(?:[[:alnum:]]+\\-)?(.+?\\..+?\\..+?)(?:[@\\-][[:alnum:]]*)?(?:-autostart)?(?:\\.scope|\\.service|\\.slice)$"_s);
    const QRegularExpressionMatch match = pattern.match(unit);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString AppScope::scopeName(const QString& appId, qint64 pid) {
    return u"app-%1-%2.scope"_s.arg(appId).arg(pid);
}

bool AppScope::enter(const QString& appId, qint64 pid, QDBusConnection bus) {
    if (!bus.isConnected())
        return false;
    qDBusRegisterMetaType<UnitProperty>();
    qDBusRegisterMetaType<QList<UnitProperty>>();
    qDBusRegisterMetaType<AuxiliaryUnit>();
    qDBusRegisterMetaType<QList<AuxiliaryUnit>>();
    JobWatch watch;
    // Listening first: the job may end before the call returns.
    bus.connect(systemd, systemdPath, manager, u"JobRemoved"_s, &watch, SLOT(removed(QDBusMessage)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(systemd, systemdPath, manager, u"StartTransientUnit"_s);
    call.setAutoStartService(false);
    const QList<UnitProperty> properties{
        {u"PIDs"_s, QDBusVariant(QVariant::fromValue(QList<uint>{uint(pid)}))},
        {u"Description"_s, QDBusVariant(u"Glintfold"_s)},
        // Gone with the process, also when it ends in failure.
        {u"CollectMode"_s, QDBusVariant(u"inactive-or-failed"_s)}};
    call << scopeName(appId, pid) << u"fail"_s << QVariant::fromValue(properties)
         << QVariant::fromValue(QList<AuxiliaryUnit>());
    const QDBusMessage reply = bus.call(call, QDBus::Block, jobMs);
    bool done = false;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        watch.job = reply.arguments().first().value<QDBusObjectPath>().path();
        if (watch.result.isEmpty()) {
            QTimer::singleShot(jobMs, &watch.loop, &QEventLoop::quit);
            watch.loop.exec();
        }
        done = watch.result == u"done"_s;
    }
    bus.disconnect(systemd, systemdPath, manager, u"JobRemoved"_s, &watch, SLOT(removed(QDBusMessage)));
    return done;
}

bool AppScope::ensure(const QString& appId) {
    QFile file(u"/proc/self/cgroup"_s);
    if (file.open(QIODevice::ReadOnly) && appIdOf(unitOf(file.readAll())) == appId)
        return true;
    return enter(appId, QCoreApplication::applicationPid());
}

} // namespace glintfold::wayland

#include "AppScope.moc"
