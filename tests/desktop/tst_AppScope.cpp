#include "AppScope.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>

using namespace glintfold::wayland;
using namespace Qt::StringLiterals;

// The unit rules on cgroup files as Linux writes them, and the move into a scope against a systemd
// user manager that follows its published interface (tests/support/fake_systemd.py), on the private
// session bus this test runs in.
class TestAppScope : public QObject {
    Q_OBJECT

    QProcess m_systemd;

    // A failed check in here returns only from this helper; the calling test goes on and fails at
    // its own checks.
    void startSystemd(const QStringList& arguments) {
        m_systemd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_systemd.start(QStringLiteral(GLINTFOLD_FAKE_SYSTEMD), arguments);
        QVERIFY(m_systemd.waitForStarted());
        // A started process is not yet on the bus. Without this wait enter() could run before the
        // name is owned and find no manager.
        QTRY_VERIFY(
            QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.freedesktop.systemd1"_s));
    }

private Q_SLOTS:
    // Runs after each table row too, where no process was started; killing and waiting then do
    // nothing.
    void cleanup() {
        m_systemd.kill();
        m_systemd.waitForFinished();
        // The bus may drop the name a moment after the process has ended. refusedOrAbsent() begins
        // by expecting no manager, so a lingering name would mislead it.
        QTRY_VERIFY(
            !QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.freedesktop.systemd1"_s));
    }

    void unitOf_data() {
        QTest::addColumn<QByteArray>("cgroup");
        QTest::addColumn<QString>("unit");
        QTest::newRow("unified, from the menu (KDE)")
            << QByteArray("0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                          "app-io.glintfold.Glintfold-4242.scope\n")
            << u"app-io.glintfold.Glintfold-4242.scope"_s;
        QTest::newRow("unified, autostart service")
            << QByteArray("0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                          "app-io.glintfold.Glintfold@autostart.service\n")
            << u"app-io.glintfold.Glintfold@autostart.service"_s;
        QTest::newRow("unified, a terminal's")
            << QByteArray("0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                          "app-org.gnome.Terminal.slice/vte-spawn-0c1d.scope\n")
            << u"vte-spawn-0c1d.scope"_s;
        // The 0:: line has only the path "/", so the unit comes from the name=systemd line, and
        // the memory line's /x is passed over.
        QTest::newRow("hybrid: the systemd hierarchy when the unified one is bare")
            << QByteArray("9:name=systemd:/user.slice/user-1000.slice/user@1000.service/app.slice/"
                          "app-io.glintfold.Glintfold-7.scope\n4:memory:/x\n0::/\n")
            << u"app-io.glintfold.Glintfold-7.scope"_s;
        QTest::newRow("no unit at all (a container)") << QByteArray("0::/\n") << QString();
        QTest::newRow("empty file") << QByteArray() << QString();
    }

    void unitOf() {
        QFETCH(QByteArray, cgroup);
        QFETCH(QString, unit);
        QCOMPARE(AppScope::unitOf(cgroup), unit);
    }

    void appIdOf_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("appId");
        // A round trip: scopeName() makes app-io.glintfold.Glintfold-4242.scope, and appIdOf()
        // must get the id back out of it.
        QTest::newRow("our scope") << AppScope::scopeName(u"io.glintfold.Glintfold"_s, 4242)
                                   << u"io.glintfold.Glintfold"_s;
        // Both the launcher in front of the id and the number behind it are dropped.
        QTest::newRow("with a launcher")
            << u"app-gnome-io.glintfold.Glintfold-4242.scope"_s << u"io.glintfold.Glintfold"_s;
        QTest::newRow("a service instance")
            << u"app-io.glintfold.Glintfold@1a2b.service"_s << u"io.glintfold.Glintfold"_s;
        QTest::newRow("autostart") << u"app-io.glintfold.Glintfold@autostart.service"_s
                                   << u"io.glintfold.Glintfold"_s;
        QTest::newRow("another program") << u"app-org.kde.konsole-99.scope"_s << u"org.kde.konsole"_s;
        QTest::newRow("a terminal's spawn") << u"vte-spawn-0c1d.scope"_s << QString();
        // Starts with "app" but not with "app-", so there is no id to take.
        QTest::newRow("a slice of no app") << u"app.slice"_s << QString();
    }

    void appIdOf() {
        QFETCH(QString, unit);
        QFETCH(QString, appId);
        QCOMPARE(AppScope::appIdOf(unit), appId);
    }

    void entersAScopeOfItsOwn() {
        startSystemd({});
        QVERIFY(AppScope::enter(u"io.glintfold.Glintfold"_s, 4242));
        const QDBusMessage calls = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(u"org.freedesktop.systemd1"_s, u"/org/freedesktop/systemd1"_s,
                                           u"io.glintfold.FakeSystemd"_s, u"Calls"_s));
        QCOMPARE(calls.type(), QDBusMessage::ReplyMessage);
        // QtDBus hands over an array of structures undecoded. It has to be read in the order sent:
        // into the array, into the structure, then name, mode and pids.
        const QDBusArgument list = calls.arguments().first().value<QDBusArgument>();
        list.beginArray();
        // Fails here if enter() returned true without the manager having recorded a call.
        QVERIFY(!list.atEnd());
        QString name, mode;
        QList<uint> pids;
        list.beginStructure();
        list >> name >> mode >> pids;
        list.endStructure();
        QCOMPARE(name, u"app-io.glintfold.Glintfold-4242.scope"_s);
        // With "fail", systemd turns the request down if it conflicts with a job already queued,
        // instead of replacing that job.
        QCOMPARE(mode, u"fail"_s);
        QCOMPARE(pids, QList<uint>{4242});
    }

    void refusedOrAbsent() {
        QVERIFY(!AppScope::enter(u"io.glintfold.Glintfold"_s, 1)); // no manager on this bus
        // Now a manager is there but says no; the caller must get the same false as with none.
        startSystemd({u"--refuse"_s});
        QVERIFY(!AppScope::enter(u"io.glintfold.Glintfold"_s, 1));
    }
};

// QProcess and D-Bus need an application object and its events, but no display.
QTEST_GUILESS_MAIN(TestAppScope)
#include "tst_AppScope.moc"
