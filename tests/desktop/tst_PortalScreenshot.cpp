#include "FakePortal.h"
#include "PortalPermission.h"
#include "PortalRequest.h"
#include "PortalScreenshot.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

using namespace glintfold;
using namespace glintfold::wayland;
using namespace Qt::StringLiterals;

// The screenshot portal's answers, fast and slow, against a portal that follows the published
// interface (tests/support/fake_portal.py), on the private session bus this test runs in.
class TestPortalScreenshot : public QObject {
    Q_OBJECT

    QProcess m_portal;
    // The portal's pictures go here, the test's own: what it leaves is seen (and other programs'
    // files in /tmp are not), and one a killed portal left goes with the test.
    QTemporaryDir m_portalFiles;

private Q_SLOTS:
    void init() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TMPDIR"_s, m_portalFiles.path());
        m_portal.setProcessEnvironment(environment);
    }

    void cleanup() {
        m_portal.kill();
        m_portal.waitForFinished();
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            u"org.freedesktop.portal.Desktop"_s));
    }

    void answers_data() {
        QTest::addColumn<int>("response");
        QTest::addColumn<double>("delay");
        QTest::addColumn<bool>("mayAsk"); // the desktop may show the user a question first
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("asked");
        using S = PortalScreenshot::Outcome::Status;
        QTest::newRow("taken at once") << 0 << 0.0 << true << int(S::taken) << false;
        QTest::newRow("refused at once") << 2 << 0.0 << true << int(S::denied) << false;
        // GNOME's question stays until the user answers: longer than any time-out of old.
        QTest::newRow("allowed after the question") << 0 << 3.0 << true << int(S::taken) << true;
        QTest::newRow("refused in the question") << 1 << 3.0 << true << int(S::denied) << true;
        // KDE's portal asks nothing and takes two seconds with two outputs: nobody is said to ask.
        // (The bound here is 5 s: a loaded machine adds to the portal's own time.)
        QTest::newRow("a slow portal that asks nothing") << 0 << 2.0 << false << int(S::taken) << false;
        // Stopped or hung (SIGSTOP): given up within the bound, and the picture it gives later, which
        // is not the screen of the press, is thrown away when it comes.
        QTest::newRow("a portal that asks nothing, past the bound")
            << 0 << 6.0 << false << int(S::failed) << false;
    }

    void answers() {
        QFETCH(int, response);
        QFETCH(double, delay);
        QFETCH(bool, mayAsk);
        QFETCH(int, status);
        QFETCH(bool, asked);
        const auto portalFiles = [this] {
            return QDir(m_portalFiles.path()).entryList({u"fake-portal-*.png"_s}, QDir::Files);
        };
        const QStringList before = portalFiles();
        startFakePortal(m_portal, {u"--screenshot"_s, QString::number(response), u"--screenshot-delay"_s,
                                   QString::number(delay)});
        int asking = 0;
        QElapsedTimer clock;
        clock.start();
        const PortalScreenshot::Outcome outcome = PortalScreenshot::take({mayAsk, [&] { ++asking; }, 5000});
        QCOMPARE(int(outcome.status), status);
        QCOMPARE(outcome.asked, asked);
        QCOMPARE(asking, asked ? 1 : 0);
        if (outcome.status == PortalScreenshot::Outcome::Status::taken)
            QCOMPARE(outcome.image.size(), QSize(4, 3));
        if (outcome.status == PortalScreenshot::Outcome::Status::failed) {
            QVERIFY(clock.elapsed() < 5900); // the bound, not the minutes a question may take
            QCOMPARE(outcome.detail,
                     u"데스크톱의 화면 캡처 서비스가 5초 동안 답하지 않아 캡처를 멈췄습니다"_s);
            QTest::qWait(2000); // the late answer comes
        }
        QCOMPARE(portalFiles(), before); // no picture of the portal's is left behind
    }

    // A portal stopped (SIGSTOP) and then killed never replies to the call: the bus's English error is
    // said in Korean.
    void portalKilledBeforeItReplies() {
        startFakePortal(m_portal, {u"--screenshot"_s, u"0"_s});
        ::kill(pid_t(m_portal.processId()), SIGSTOP);
        QTimer::singleShot(1000, this, [this] { ::kill(pid_t(m_portal.processId()), SIGKILL); });
        const PortalScreenshot::Outcome outcome = PortalScreenshot::take({false, {}, 10'000});
        QCOMPARE(outcome.status, PortalScreenshot::Outcome::Status::failed);
        QVERIFY2(!outcome.detail.contains(u"Message"_s) && outcome.detail.contains(u"멈췄습니다"_s),
                 qPrintable(outcome.detail));
    }

    void describedErrors_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("said");
        const QString gone = u"데스크톱 포털 서비스가 답하지 않고 멈췄습니다"_s;
        QTest::newRow("killed before replying")
            << u"org.freedesktop.DBus.Error.NoReply"_s
            << u"Message recipient disconnected from message bus without replying"_s << gone;
        QTest::newRow("not there") << u"org.freedesktop.DBus.Error.ServiceUnknown"_s
                                   << u"The name is not activatable"_s << gone;
        QTest::newRow("an old portal") << u"org.freedesktop.DBus.Error.UnknownMethod"_s << u"No such method"_s
                                       << u"데스크톱 포털에 이 기능이 없습니다"_s;
        QTest::newRow("the portal's own words")
            << u"org.freedesktop.portal.Error.NotAllowed"_s << u"Not allowed"_s << u"Not allowed"_s;
    }

    void describedErrors() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, said);
        QCOMPARE(PortalRequest::describe(QDBusMessage::createError(name, message)), said);
    }

    // A refusal is kept until the next answer, and worded for how it came.
    void refusalsAreKept() {
        PortalPermission permission(false);
        startFakePortal(m_portal, {u"--screenshot"_s, u"2"_s, u"--store"_s, u"none"_s});
        QVERIFY(permission.check());
        QCOMPARE(permission.refusal(), ScreenPermission::Refusal::none);
        QVERIFY(!permission.request());
        QVERIFY(!permission.check());
        QCOMPARE(permission.refusal(), ScreenPermission::Refusal::whenAsked);
        QVERIFY(permission.refused(true).errorDescription().contains(
            u"질문에서 화면 캡처를 허용하지 않았습니다"_s));
        QVERIFY(permission.refused(false).errorDescription().contains(
            u"데스크톱이 화면 캡처를 허용하지 않았습니다"_s));
        permission.noteAnswer(true);
        QVERIFY(permission.check());
        cleanup();
        startFakePortal(m_portal, {u"--screenshot"_s, u"2"_s, u"--store"_s, u"no"_s});
        QVERIFY(!permission.check());
        QCOMPARE(permission.refusal(), ScreenPermission::Refusal::onRecord);
    }

    // The portal going away while the question waits ends the wait at once, with a reason.
    void portalGoneWhileWaiting() {
        startFakePortal(m_portal, {u"--screenshot"_s, u"0"_s, u"--screenshot-delay"_s, u"60"_s});
        QTimer::singleShot(2500, this, [this] { m_portal.kill(); });
        const PortalScreenshot::Outcome outcome = PortalScreenshot::take({true, {}});
        QCOMPARE(outcome.status, PortalScreenshot::Outcome::Status::failed);
        QVERIFY2(outcome.detail.contains(u"멈췄습니다"_s), qPrintable(outcome.detail));
    }
};

QTEST_GUILESS_MAIN(TestPortalScreenshot)
#include "tst_PortalScreenshot.moc"
