#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDBusConnection>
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
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QCoreApplication::setApplicationVersion(u"1.2.0"_s);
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
        std::optional<SingleInstance> instance;
        std::optional<QSignalSpy> shown;
        if (running) {
            instance.emplace(connection(u"running "_s + tag));
            QCOMPARE(instance->takeOver(), SingleInstance::Claim::alone);
            shown.emplace(&*instance, &SingleInstance::reopenRequested);
        }
        QFuture<bool> answer = QtConcurrent::run([tag, startedVersion] {
            return SingleInstance::reopen(startedVersion, 5000, connection(u"second "_s + tag));
        });
        QTRY_VERIFY_WITH_TIMEOUT(answer.isFinished(), 6000);
        QCOMPARE(answer.result(), reopened);
        if (shown)
            QCOMPARE(shown->count(), reopened ? 1 : 0);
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
        if (program.isEmpty()) {
            QCOMPARE(SingleInstance::runsThisProgram(uint(::getpid())), ours);
            QVERIFY(!SingleInstance::runsThisProgram(0));
            return;
        }
        QProcess other;
        other.start(program, {u"30"_s});
        QVERIFY(other.waitForStarted());
        // The child has become the other program once /proc shows its executable (after exec).
        const QString exe = u"/proc/%1/exe"_s.arg(other.processId());
        QTRY_COMPARE(QFileInfo(exe).symLinkTarget(), QFileInfo(program).canonicalFilePath());
        QCOMPARE(SingleInstance::runsThisProgram(uint(other.processId())), ours);
        other.kill();
        other.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
