#include "FakePortal.h"
#include "PortalPermission.h"
#include "PortalScreenshot.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

using namespace glintfold;
using namespace glintfold::wayland;
using namespace Qt::StringLiterals;

// The screenshot portal's answers, fast and slow, against a portal that follows the published
// interface (tests/support/fake_portal.py), on the private session bus this test runs in.
class TestPortalScreenshot : public QObject {
    Q_OBJECT

    QProcess m_portal;

private Q_SLOTS:
    void cleanup() {
        m_portal.kill();
        m_portal.waitForFinished();
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            u"org.freedesktop.portal.Desktop"_s));
    }

    void answers_data() {
        QTest::addColumn<int>("response");
        QTest::addColumn<double>("delay");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("asked");
        using S = PortalScreenshot::Outcome::Status;
        QTest::newRow("taken at once") << 0 << 0.0 << int(S::taken) << false;
        QTest::newRow("refused at once") << 2 << 0.0 << int(S::denied) << false;
        // GNOME's question stays until the user answers: longer than any time-out of old.
        QTest::newRow("allowed after the question") << 0 << 3.0 << int(S::taken) << true;
        QTest::newRow("refused in the question") << 1 << 3.0 << int(S::denied) << true;
    }

    void answers() {
        QFETCH(int, response);
        QFETCH(double, delay);
        QFETCH(int, status);
        QFETCH(bool, asked);
        startFakePortal(m_portal, {u"--screenshot"_s, QString::number(response), u"--screenshot-delay"_s,
                                   QString::number(delay)});
        int asking = 0;
        const PortalScreenshot::Outcome outcome = PortalScreenshot::take([&] { ++asking; });
        QCOMPARE(int(outcome.status), status);
        QCOMPARE(outcome.asked, asked);
        QCOMPARE(asking, asked ? 1 : 0);
        if (outcome.status == PortalScreenshot::Outcome::Status::taken)
            QCOMPARE(outcome.image.size(), QSize(4, 3));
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
        const PortalScreenshot::Outcome outcome = PortalScreenshot::take();
        QCOMPARE(outcome.status, PortalScreenshot::Outcome::Status::failed);
        QVERIFY2(outcome.detail.contains(u"멈췄습니다"_s), qPrintable(outcome.detail));
    }
};

QTEST_GUILESS_MAIN(TestPortalScreenshot)
#include "tst_PortalScreenshot.moc"
