#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace glintfold {

// The object behind the bus name: checks who calls, and answers later, when the capture is done.
class ControlEndpoint final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.glintfold.Glintfold1")

public:
    explicit ControlEndpoint(SingleInstance& owner)
        : QObject(&owner)
        , m_owner(owner) {}

public Q_SLOTS:
    Q_SCRIPTABLE QString Capture(bool toClipboard) {
        if (!callerIsOurUser())
            return {};
        setDelayedReply(true);
        const QDBusMessage call = message();
        QDBusConnection bus = connection();
        Q_EMIT m_owner.captureRequested(
            toClipboard, [call, bus](const QString& line) mutable { bus.send(call.createReply(line)); });
        return {};
    }

    Q_SCRIPTABLE bool Reopen(const QString& version) { return Show(version, u"library"_s); }

    Q_SCRIPTABLE bool Show(const QString& version, const QString& window) {
        // Another version is not a second start of this program but its replacement.
        if (!callerIsOurUser() || version != QCoreApplication::applicationVersion() ||
            !knownWindows.contains(window))
            return false;
        Q_EMIT m_owner.reopenRequested(window);
        return true;
    }

public:
    static inline const QStringList knownWindows{u"library"_s, u"mini"_s, u"settings"_s};

    // The session bus admits only this user; a caller of another user is refused all the same.
    bool callerIsOurUser() {
        const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
        if (uid.isValid() && uid.value() == ::getuid())
            return true;
        sendErrorReply(QDBusError::AccessDenied, u"Glintfold answers only its own user."_s);
        return false;
    }

    void refuse(QDBusError::ErrorType type, const QString& why) { sendErrorReply(type, why); }

private:
    SingleInstance& m_owner;
};

// The desktop's launcher speaks org.freedesktop.Application to a D-Bus activatable program: it starts
// it through the bus and asks it to come forward or to run one of the desktop entry's actions.
// An adaptor of the control object: one object serves the path, with both interfaces. Qt gives the
// call's context to the object the adaptor belongs to, which checks the caller.
class ApplicationEndpoint final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    ApplicationEndpoint(ControlEndpoint* control, SingleInstance& owner)
        : QDBusAbstractAdaptor(control)
        , m_control(*control)
        , m_owner(owner) {}

public Q_SLOTS:
    void Activate(const QVariantMap& platformData) {
        Q_UNUSED(platformData)
        if (m_control.callerIsOurUser())
            Q_EMIT m_owner.reopenRequested(u"library"_s);
    }

    void ActivateAction(const QString& action, const QVariantList& parameter,
                        const QVariantMap& platformData) {
        Q_UNUSED(parameter)
        Q_UNUSED(platformData)
        if (!m_control.callerIsOurUser())
            return;
        if (action == u"capture"_s)
            Q_EMIT m_owner.captureRequested(false, [](const QString&) {}); // the preview tells the user
        else if (action == u"library"_s)
            Q_EMIT m_owner.reopenRequested(u"library"_s);
        else
            m_control.refuse(QDBusError::InvalidArgs, u"No such action: "_s + action);
    }

    void Open(const QStringList& uris, const QVariantMap& platformData) {
        Q_UNUSED(uris)
        Q_UNUSED(platformData)
        if (m_control.callerIsOurUser())
            Q_EMIT m_owner.reopenRequested(u"library"_s);
    }

private:
    ControlEndpoint& m_control;
    SingleInstance& m_owner;
};

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {}

SingleInstance::~SingleInstance() {
    if (m_owner && m_bus.isConnected()) {
        m_bus.unregisterObject(objectPath);
        m_bus.interface()->unregisterService(serviceName);
    }
}

SingleInstance::Claim SingleInstance::takeOver() {
    if (!m_bus.isConnected())
        return Claim::noBus;
    QDBusConnectionInterface* bus = m_bus.interface();
    // The object first, so that a caller who finds the name finds the methods too.
    auto* control = new ControlEndpoint(*this);
    m_endpoint = control;
    // The same path carries the launcher's interface (the path that the application id names).
    new ApplicationEndpoint(control, *this);
    m_bus.registerObject(objectPath, m_endpoint,
                         QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAdaptors);
    connect(bus, &QDBusConnectionInterface::serviceUnregistered, this, [this](const QString& name) {
        if (name == serviceName && m_owner) {
            m_owner = false; // NameLost: a newer instance has it now
            Q_EMIT quitRequested();
        }
    });

    const QDBusReply<QString> older = bus->serviceOwner(serviceName);
    const QDBusReply<uint> olderPid = older.isValid() ? bus->servicePid(older.value()) : QDBusReply<uint>();
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed =
        bus->registerService(serviceName, QDBusConnectionInterface::ReplaceExistingService,
                             QDBusConnectionInterface::AllowReplacement);
    m_owner = claimed.isValid() && claimed.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!m_owner) // the owner does not let go (not one of ours): there is nothing to serve
        return Claim::refused;
    // A session bus that went away (restarted, or the session over) takes the name with it: a start on
    // the new bus would find no instance and become a second one on the same display. This one
    // leaves as it does for a newer instance, so that exactly one runs. Qt tells of the loss only
    // through isConnected().
    auto* busWatch = new QTimer(this);
    connect(busWatch, &QTimer::timeout, this, [this, busWatch] {
        if (m_bus.isConnected())
            return;
        busWatch->stop();
        m_owner = false;
        Q_EMIT quitRequested();
    });
    busWatch->start(busCheckMs);
    if (!older.isValid() || older.value() == m_bus.baseService())
        return Claim::alone;
    watchOlder(older.value(), olderPid.isValid() ? olderPid.value() : 0);
    return Claim::tookOver;
}

// The older instance quits when it loses the name; its connection closing tells that it has. One
// that hangs is sent SIGTERM after a grace period, if it is this user's.
void SingleInstance::watchOlder(const QString& uniqueName, uint pid) {
    auto* watcher =
        new QDBusServiceWatcher(uniqueName, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    auto* grace = new QTimer(this);
    grace->setSingleShot(true);
    const auto gone = [this, watcher, grace] {
        watcher->deleteLater();
        grace->deleteLater();
        Q_EMIT olderInstanceGone();
    };
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, gone);
    connect(grace, &QTimer::timeout, this, [this, uniqueName, pid] {
        const QDBusReply<uint> uid = m_bus.interface()->serviceUid(uniqueName);
        if (pid > 0 && uid.isValid() && uid.value() == ::getuid())
            ::kill(pid_t(pid), SIGTERM);
    });
    grace->start(quitGraceMs);
    // It may have gone between the question and the watch.
    if (!m_bus.interface()->isServiceRegistered(uniqueName).value())
        QTimer::singleShot(0, this, gone);
}

std::optional<QString> SingleInstance::windowAskedFor(const QStringList& switches) {
    if (switches.isEmpty())
        return u"library"_s;
    if (switches.size() == 1 && switches[0].startsWith(u"--show-"_s)) {
        const QString window = switches[0].mid(7);
        if (ControlEndpoint::knownWindows.contains(window))
            return window;
    }
    return std::nullopt;
}

bool SingleInstance::reopen(const QString& version, const QString& window, int timeoutMs,
                            QDBusConnection bus) {
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, u"Show"_s);
    call << version << window;
    call.setAutoStartService(false);
    // An instance too old to know the method, or one that hangs, is replaced.
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

bool SingleInstance::runsThisProgram(uint pid) {
    const auto executable = [](const QByteArray& link) {
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(link.constData(), target.data(), std::size_t(target.size()));
        if (n <= 0 || n >= target.size())
            return QByteArray();
        target.truncate(n);
        // The program replaced by an update while it runs: the link names the file it was.
        if (target.endsWith(" (deleted)"))
            target.chop(10);
        return target;
    };
    const QByteArray ours = executable("/proc/self/exe");
    return pid > 0 && !ours.isEmpty() && executable("/proc/" + QByteArray::number(pid) + "/exe") == ours;
}

std::optional<QString> SingleInstance::ask(const QString& request, int timeoutMs, QDBusConnection bus,
                                           const std::function<void()>& stillWaiting) {
    if (!bus.isConnected() || (request != u"capture"_s && request != u"capture --clipboard"_s))
        return std::nullopt;
    // The call goes to the holder of the name as it is now, by its own unique name, once it is known
    // to be this program: the answer then cannot come from anyone else. A holder that went away before
    // taking the call (a hand-over to a newer instance) is looked up again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QDBusReply<QString> owner = bus.interface()->serviceOwner(serviceName);
        if (!owner.isValid())
            return std::nullopt; // no instance runs
        const QDBusReply<uint> pid = bus.interface()->servicePid(owner.value());
        if (!pid.isValid())
            continue; // gone in between
        if (!runsThisProgram(pid.value()))
            return u"error 다른 프로그램(PID %1)이 Glintfold의 이름(%2)을 차지하고 있어 그 답을 믿을 수 없습니다."_s
                .arg(pid.value())
                .arg(serviceName);
        // A stopped instance (SIGSTOP, a debugger) would keep the caller waiting for the whole capture
        // time without a word: libdbus answers a ping on any live connection, whatever its program is
        // busy with.
        QDBusMessage ping =
            QDBusMessage::createMethodCall(owner.value(), u"/"_s, u"org.freedesktop.DBus.Peer"_s, u"Ping"_s);
        ping.setAutoStartService(false);
        const QDBusMessage pong = bus.call(ping, QDBus::Block, pingAnswerMs);
        if (pong.type() != QDBusMessage::ReplyMessage) {
            if (!bus.interface()->isServiceRegistered(owner.value()))
                continue; // gone in between
            return u"error 실행 중인 Glintfold(PID %1)가 %2초 동안 답하지 않습니다. 멈춘 것 같으면 끝낸 뒤(kill %1) 다시 해 주세요."_s
                .arg(pid.value())
                .arg(pingAnswerMs / 1000);
        }
        QDBusMessage call =
            QDBusMessage::createMethodCall(owner.value(), objectPath, interfaceName, u"Capture"_s);
        call << (request == u"capture --clipboard"_s);
        call.setAutoStartService(false);
        QElapsedTimer waited;
        waited.start();
        QDBusPendingCallWatcher pending(bus.asyncCall(call, timeoutMs));
        if (!pending.isFinished()) {
            QEventLoop loop;
            QObject::connect(&pending, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
            QTimer note;
            note.setSingleShot(true);
            QObject::connect(&note, &QTimer::timeout, &loop, [&stillWaiting] {
                if (stillWaiting)
                    stillWaiting();
            });
            note.start(stillWaitingAfterMs);
            loop.exec();
        }
        const QDBusMessage reply = pending.reply();
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1)
            return reply.arguments().first().toString();
        // Gone before the call reached it, or left with the call unread (an instance that has taken a
        // capture answers it before it quits): it took nothing, so asking the next holder is safe.
        const bool leftUnread = reply.errorName() == u"org.freedesktop.DBus.Error.NoReply"_s &&
                                waited.elapsed() < timeoutMs &&
                                !bus.interface()->isServiceRegistered(owner.value());
        if (reply.errorName() == u"org.freedesktop.DBus.Error.ServiceUnknown"_s ||
            reply.errorName() == u"org.freedesktop.DBus.Error.NameHasNoOwner"_s || leftUnread)
            continue;
        break; // it may have taken the call: asking again could capture twice
    }
    return u"error 실행 중인 Glintfold가 응답하지 않았습니다."_s;
}

} // namespace glintfold

#include "SingleInstance.moc"
