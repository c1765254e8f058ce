#include "WaylandToast.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>

using namespace glintfold::wayland;
using namespace Qt::StringLiterals;

// The toast as a desktop notification (GNOME, KDE), against a notification service that follows the
// published interface and answers only when told (tests/support/fake_notifications.py).
class TestNotifications : public QObject {
    Q_OBJECT

    QProcess m_service;

    static QDBusMessage hand(const QString& method) {
        return QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
            u"io.glintfold.FakeNotifications"_s, method));
    }

    // replaces_id of each Notify so far
    static QList<uint> calls() {
        const QDBusMessage reply = hand(u"Calls"_s);
        QList<uint> replaced;
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            uint replaces = 0;
            QString summary, body;
            list.beginStructure();
            list >> replaces >> summary >> body;
            list.endStructure();
            replaced.append(replaces);
        }
        list.endArray();
        return replaced;
    }

private Q_SLOTS:
    void initTestCase() {
        m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_service.start(QStringLiteral(GLINTFOLD_FAKE_NOTIFICATIONS), {});
        QVERIFY(m_service.waitForStarted());
        QTRY_VERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(
            u"org.freedesktop.Notifications"_s));
    }

    void cleanupTestCase() {
        m_service.kill();
        m_service.waitForFinished();
    }

    // A service that takes its time does not hold up the program: show() returns before the answer,
    // and the answer, when it comes, lets the next toast replace this one.
    void neverWaitsForTheService() {
        WaylandToast toast(nullptr);
        toast.show(u"capture-0001.png"_s, u"1장 쌓였습니다"_s, QImage(), false);
        QTRY_COMPARE(calls().size(), 1); // the call went out, and show() came back unanswered
        QCOMPARE(calls().first(), 0u);
        QCOMPARE(hand(u"Answer"_s).type(), QDBusMessage::ReplyMessage);
        QTest::qWait(200); // the answer reaches the toast through the event loop
        toast.show(u"capture-0002.png"_s, u"2장 쌓였습니다"_s, QImage(), false);
        QTRY_COMPARE(calls().size(), 2);
        QCOMPARE(calls().last(), 42u);
    }
};

QTEST_MAIN(TestNotifications)
#include "tst_Notifications.moc"
