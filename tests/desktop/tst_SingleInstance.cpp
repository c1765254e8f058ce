#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QFuture>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>
#include <unistd.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

// One running instance and a second start, each on its own connection to the private session bus
// this test runs in. The second start asks from a worker thread: its call blocks, and the instance
// answers through this thread's event loop.
class TestSingleInstance : public QObject {
    Q_OBJECT

    static QDBusConnection connection(const QString& name) {
        // Qt keeps connections by name and hands back the existing one when a name is used again.
        // Nothing closes them here, so callers build a fresh name from their role and the data
        // row. Sharing one would make the instance and its caller the same peer on the bus.
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }

private Q_SLOTS:
    void initTestCase() {
        // Stops the whole run at once when there is no bus, as nearly every case needs it.
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // This is the version of the running instance. The rows that start "1.2.0" match it, and
        // "1.3.0" does not.
        QCoreApplication::setApplicationVersion(u"1.2.0"_s);
    }

    // A session bus that goes away (restarted under the instance) takes the name with it: the
    // instance leaves, as for a newer one, so that a start on the new bus is the only one.
    void leavesWithItsBus() {
        QProcess daemon;
        daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        QVERIFY(daemon.waitForStarted());
        QTRY_VERIFY(daemon.canReadLine());
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        SingleInstance instance(QDBusConnection::connectToBus(address, u"restarted"_s));
        QCOMPARE(instance.takeOver(), SingleInstance::Claim::alone);
        QSignalSpy quit(&instance, &SingleInstance::quitRequested);
        QTest::qWait(SingleInstance::busCheckMs + 200);
        QCOMPARE(quit.count(), 0); // the bus is there: nothing to leave for
        daemon.kill();
        daemon.waitForFinished();
        QTRY_COMPARE_WITH_TIMEOUT(quit.count(), 1, SingleInstance::busCheckMs * 3);
        QDBusConnection::disconnectFromBus(u"restarted"_s);
    }

    void reopen_data() {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("startedVersion"); // the version of the second start
        QTest::addColumn<bool>("reopened");
        QTest::newRow("same version shows the library") << true << u"1.2.0"_s << true;
        QTest::newRow("another version replaces it") << true << u"1.3.0"_s << false;
        QTest::newRow("nothing runs") << false << u"1.2.0"_s << false;
    }

    void reopen() {
        QFETCH(bool, running);
        QFETCH(QString, startedVersion);
        QFETCH(bool, reopened);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Left empty in the row where nothing runs. The spy is declared after the instance, so it
        // is destroyed first and does not outlive what it watches.
        std::optional<SingleInstance> instance;
        std::optional<QSignalSpy> shown;
        if (running) {
            instance.emplace(connection(u"running "_s + tag));
            // The name must be claimed before the worker starts, or the second start could find
            // nobody to ask.
            QCOMPARE(instance->takeOver(), SingleInstance::Claim::alone);
            shown.emplace(&*instance, &SingleInstance::reopenRequested);
        }
        // The worker gets its own copies of the strings and opens its own connection, so it shares
        // no local variables with the main thread.
        QFuture<bool> answer = QtConcurrent::run([tag, startedVersion] {
            return SingleInstance::reopen(startedVersion, u"library"_s, 5000, connection(u"second "_s + tag));
        });
        // Keeps the event loop turning, without which the instance could not answer. The 6 s are
        // longer than the call's own 5 s, so a lost answer shows up as a false result and not as a
        // worker still blocked.
        QTRY_VERIFY_WITH_TIMEOUT(answer.isFinished(), 6000);
        QCOMPARE(answer.result(), reopened);
        // With another version the instance must both answer no and show nothing, since it is
        // about to be replaced.
        if (shown)
            QCOMPARE(shown->count(), reopened ? 1 : 0);
    }

    // A start with no switch or one "--show-…" asks the running instance; the rest take over.
    void windowAskedFor_data() {
        // One known window switch, alone, names a window. A second switch beside it turns the
        // start into a take-over, even if one of the two is "--show-library".
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QString>("window"); // empty: a take-over
        QTest::newRow("none: the application menu") << QStringList() << u"library"_s;
        QTest::newRow("--show-library") << QStringList{u"--show-library"_s} << u"library"_s;
        QTest::newRow("--show-mini") << QStringList{u"--show-mini"_s} << u"mini"_s;
        QTest::newRow("--show-settings") << QStringList{u"--show-settings"_s} << u"settings"_s;
        QTest::newRow("--replace") << QStringList{u"--replace"_s} << QString();
        QTest::newRow("the permission relaunch")
            << QStringList{u"--request-permission"_s, u"--show-library"_s} << QString();
        QTest::newRow("an unknown window") << QStringList{u"--show-everything"_s} << QString();
    }

    void windowAskedFor() {
        QFETCH(QStringList, switches);
        QFETCH(QString, window);
        // No window and an empty name look the same after value_or, which is what lets an empty
        // column stand for a take-over.
        QCOMPARE(SingleInstance::windowAskedFor(switches).value_or(QString()), window);
    }

    // Each window asked for reaches the running instance as that window.
    void showsTheWindowAskedFor_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("library") << u"library"_s;
        QTest::newRow("mini") << u"mini"_s;
        QTest::newRow("settings") << u"settings"_s;
    }

    void showsTheWindowAskedFor() {
        QFETCH(QString, window);
        SingleInstance instance(connection(u"running show "_s + window));
        QCOMPARE(instance.takeOver(), SingleInstance::Claim::alone);
        QSignalSpy shown(&instance, &SingleInstance::reopenRequested);
        QFuture<bool> answer = QtConcurrent::run([window] {
            return SingleInstance::reopen(u"1.2.0"_s, window, 5000, connection(u"second show "_s + window));
        });
        QTRY_VERIFY_WITH_TIMEOUT(answer.isFinished(), 6000);
        QVERIFY(answer.result());
        QCOMPARE(shown.count(), 1);
        // The signal carries the window's name, so a request that always opened the library would
        // fail in two of the three rows.
        QCOMPARE(shown[0][0].toString(), window);
    }

    // The desktop's launcher, through org.freedesktop.Application on the path of the application id:
    // activation shows the library, the entry's actions capture or show it, others are refused.
    void desktopLauncher_data() {
        // Each row counts the signals expected from one call. A refused action must raise neither
        // of them and must come back as a D-Bus error.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("libraries");
        QTest::addColumn<int>("captures");
        QTest::addColumn<bool>("refused");
        QTest::newRow("Activate") << u"Activate"_s << QString() << 1 << 0 << false;
        QTest::newRow("Open") << u"Open"_s << QString() << 1 << 0 << false;
        QTest::newRow("action capture") << u"ActivateAction"_s << u"capture"_s << 0 << 1 << false;
        QTest::newRow("action library") << u"ActivateAction"_s << u"library"_s << 1 << 0 << false;
        QTest::newRow("an unknown action") << u"ActivateAction"_s << u"format-disk"_s << 0 << 0 << true;
    }

    void desktopLauncher() {
        QFETCH(QString, method);
        QFETCH(QString, action);
        QFETCH(int, libraries);
        QFETCH(int, captures);
        QFETCH(bool, refused);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        SingleInstance instance(connection(u"running launcher "_s + tag));
        QCOMPARE(instance.takeOver(), SingleInstance::Claim::alone);
        QSignalSpy shown(&instance, &SingleInstance::reopenRequested);
        QSignalSpy captured(&instance, &SingleInstance::captureRequested);
        QDBusMessage call =
            QDBusMessage::createMethodCall(SingleInstance::serviceName, SingleInstance::objectPath,
                                           u"org.freedesktop.Application"_s, method);
        if (method == u"Open"_s)
            call << QStringList{u"file:///tmp/x.png"_s} << QVariantMap();
        else if (method == u"ActivateAction"_s)
            call << action << QVariantList() << QVariantMap();
        else
            call << QVariantMap();
        QFuture<QDBusMessage> answer = QtConcurrent::run(
            [call, tag] { return connection(u"launcher "_s + tag).call(call, QDBus::Block, 5000); });
        QTRY_VERIFY_WITH_TIMEOUT(answer.isFinished(), 6000);
        QCOMPARE(answer.result().type() == QDBusMessage::ErrorMessage, refused);
        QCOMPARE(shown.count(), libraries);
        if (libraries > 0)
            QCOMPARE(shown[0][0].toString(), u"library"_s);
        QCOMPARE(captured.count(), captures);
    }

    // The answer to "capture" is believed only from a process that runs this very executable.
    void runsThisProgram_data() {
        QTest::addColumn<QString>("program"); // started beside the test; empty: the test itself
        QTest::addColumn<bool>("ours");
        QTest::newRow("this process") << QString() << true;
        QTest::newRow("another program") << u"/bin/sleep"_s << false;
    }

    void runsThisProgram() {
        QFETCH(QString, program);
        QFETCH(bool, ours);
        // The test process is its own positive case and needs no child. Process id 0 belongs to no
        // ordinary process, so it must be turned down.
        if (program.isEmpty()) {
            QCOMPARE(SingleInstance::runsThisProgram(uint(::getpid())), ours);
            QVERIFY(!SingleInstance::runsThisProgram(0));
            return;
        }
        QProcess other;
        // Sleeps far longer than the checks take, so its /proc entry is still there when it is
        // read.
        other.start(program, {u"30"_s});
        QVERIFY(other.waitForStarted());
        // The child has become the other program once /proc shows its executable (after exec).
        const QString exe = u"/proc/%1/exe"_s.arg(other.processId());
        // The link in /proc names the real file, while /bin or the program itself may be a
        // symbolic link. Hence the canonical path on the other side.
        QTRY_COMPARE(QFileInfo(exe).symLinkTarget(), QFileInfo(program).canonicalFilePath());
        QCOMPARE(SingleInstance::runsThisProgram(uint(other.processId())), ours);
        other.kill();
        // Collects the killed child, so the QProcess is not destroyed while its process still
        // runs.
        other.waitForFinished();
    }
};

// Nothing here draws, so a core application with its event loop is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
