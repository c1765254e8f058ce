#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

// Starts tests/support/fake_portal.py (its path in GLINTFOLD_FAKE_PORTAL) with `arguments` on the
// test's private session bus, and returns once it owns the portal's name.
inline void startFakePortal(QProcess& portal, const QStringList& arguments) {
    portal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    portal.start(QStringLiteral(GLINTFOLD_FAKE_PORTAL), arguments);
    QVERIFY(portal.waitForStarted());
    QTRY_VERIFY(portal.readAllStandardOutput().contains("ready") ||
                QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    QStringLiteral("org.freedesktop.portal.Desktop")));
}
