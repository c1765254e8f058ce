/*
 * Drives the screen-capture permission through the app model, with the preferences and the
 * desktop's permission held by a test fixture. The tests put stored keys and a desktop answer in
 * place, build or refresh the model, and then compare what it reports with what it left in the
 * preferences. Two facts must stay in step: whether a reset is needed, and whether the
 * pending-reset key exists. The stored keys have to be written before the model is made, because
 * the launch bookkeeping is checked straight after make().
 */
#include "AppFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {
using Fixture = test::AppFixture;
} // namespace

// The screen-capture permission and its bookkeeping across versions.
class TestPermissionController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The running version is 1.3 in these rows. A reset is expected only where four things meet:
    // the program ran before, the last version was not 1.3, the permission is missing, and updates
    // lose it. Version 1.2 without permission gives true; changing just one of those facts, as the
    // neighbouring rows do, gives false.
    void launchBookkeeping_data() {
        QTest::addColumn<bool>("launchedBefore");
        QTest::addColumn<QString>("lastVersion");
        QTest::addColumn<QString>("grantedVersion");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("updatesLose");
        QTest::addColumn<bool>("needsReset");
        QTest::newRow("first launch without permission")
            << false << QString() << QString() << false << true << false;
        QTest::newRow("same version without permission")
            << true << u"1.3"_s << u"1.3"_s << false << true << false;
        QTest::newRow("update without permission") << true << u"1.2"_s << u"1.2"_s << false << true << true;
        QTest::newRow("update with permission") << true << u"1.2"_s << u"1.2"_s << true << true << false;
        // A null version with an earlier launch stands for preferences that hold no version keys.
        // It counts as an update, since the absent version cannot equal 1.3.
        QTest::newRow("version without keys") << true << QString() << QString() << false << true << true;
        // A desktop that keys the permission by the program's name: an update loses nothing.
        QTest::newRow("update, permission kept by name")
            << true << u"1.2"_s << u"1.2"_s << false << false << false;
        QTest::newRow("version without keys, kept by name")
            << true << QString() << QString() << false << false << false;
    }

    void launchBookkeeping() {
        QFETCH(bool, launchedBefore);
        QFETCH(QString, lastVersion);
        QFETCH(QString, grantedVersion);
        QFETCH(bool, granted);
        QFETCH(bool, updatesLose);
        QFETCH(bool, needsReset);
        // The false holds back the making of the model, so the preferences and the desktop can be
        // prepared first; make() below then starts it as version 1.3.
        Fixture f({}, false);
        f.desktop.permission.updatesLose = updatesLose;
        if (launchedBefore)
            f.prefs.setValue(PermissionController::didLaunchBeforeKey, true);
        // A null string leaves the key out altogether, which is a different case from storing an
        // empty version.
        if (!lastVersion.isNull())
            f.prefs.setValue(PermissionController::lastLaunchedVersionKey, lastVersion);
        if (!grantedVersion.isNull())
            f.prefs.setValue(PermissionController::permissionGrantedVersionKey, grantedVersion);
        f.desktop.permission.granted = granted;
        f.make(u"1.3"_s);
        QCOMPARE(f.model->hasScreenPermission(), granted);
        QCOMPARE(f.model->permissionNeedsReset(), needsReset);
        QCOMPARE(f.prefs.value(PermissionController::lastLaunchedVersionKey).toString(), u"1.3"_s);
        // The key's presence is the mark, so isValid() is compared rather than a stored value: it
        // must be absent when no reset is needed.
        QCOMPARE(f.prefs.value(PermissionController::permissionResetPendingKey).isValid(), needsReset);
        // With the permission held, the granted version moves up to the running one: the row that
        // starts at 1.2 ends at 1.3.
        if (granted)
            QCOMPARE(f.prefs.value(PermissionController::permissionGrantedVersionKey).toString(), u"1.3"_s);
    }

    // Follows one model from a lost permission to a granted one. The grant on record is for 0.9
    // while make() runs as 1.0, so the model starts out needing a reset; a successful request must
    // clear that state, record 1.0 and remove the pending key.
    void permissionGrantedLater() {
        Fixture f({}, false);
        f.prefs.setValue(PermissionController::didLaunchBeforeKey, true);
        f.prefs.setValue(PermissionController::permissionGrantedVersionKey, u"0.9"_s);
        f.desktop.permission.granted = false;
        f.make();
        QVERIFY(f.model->permissionNeedsReset());
        // The spy is attached after make(), so only signals caused by the refresh below are
        // counted.
        QSignalSpy has(f.model.get(), &AppModel::hasScreenPermissionChanged);
        f.model->refreshPermission();
        QCOMPARE(has.count(), 0); // unchanged: not reassigned
        f.desktop.permission.grantOnRequest = true;
        f.model->requestPermission();
        QVERIFY(f.model->hasScreenPermission());
        QVERIFY(!f.model->permissionNeedsReset());
        QCOMPARE(f.prefs.value(PermissionController::permissionGrantedVersionKey).toString(), u"1.0"_s);
        QVERIFY(!f.prefs.value(PermissionController::permissionResetPendingKey).isValid());
    }

    // The permission is looked at before every capture: once it is on record, nothing is written.
    void aGrantOnRecordIsNotWrittenAgain() {
        Fixture f;
        f.model->refreshPermission();
        // The count is taken after a first refresh, so a write made while settling the record is
        // not held against the five that follow.
        const int writes = f.prefs.writes;
        for (int i = 0; i < 5; ++i)
            f.model->refreshPermission();
        QCOMPARE(f.prefs.writes, writes);
        QCOMPARE(f.prefs.value(PermissionController::permissionGrantedVersionKey).toString(), u"1.0"_s);
    }

    void requestRefusedOpensTheSettings() {
        Fixture f;
        // The fixture starts with the permission granted, so it is withdrawn here and the model
        // must refresh to notice before it asks.
        f.desktop.permission.granted = false;
        f.model->refreshPermission();
        f.model->requestPermission();
        QCOMPARE(f.desktop.permission.settingsOpened, 1);
        QVERIFY(!f.model->hasScreenPermission());
    }

    // The three rows lead to two outcomes. Only a working reset with a relaunch handler ends in a
    // relaunch; the other two fall back to a request in the running program.
    void resetAndRequestAgain_data() {
        QTest::addColumn<bool>("resetWorks");
        QTest::addColumn<bool>("relaunchSet");
        QTest::newRow("reset, relaunch") << true << true;
        QTest::newRow("reset, no relaunch") << true << false;
        QTest::newRow("reset fails") << false << true;
    }

    void resetAndRequestAgain() {
        QFETCH(bool, resetWorks);
        QFETCH(bool, relaunchSet);
        Fixture f({}, false);
        f.prefs.setValue(PermissionController::permissionGrantedVersionKey, u"0.9"_s);
        f.desktop.permission.granted = false;
        f.desktop.permission.resetWorks = resetWorks;
        f.make();
        // Null for both receiver and slot drops every connection of this signal, including the
        // fixture's counter, which leaves the model with nobody to relaunch it.
        if (!relaunchSet)
            QObject::disconnect(f.model.get(), &AppModel::relaunchForPermission, nullptr, nullptr);
        f.model->resetPermissionAndRequestAgain();
        // Relaunch and request exclude each other: (true, true) gives 1 relaunch and 0 requests,
        // while (true, false) and (false, true) give 0 and 1.
        QCOMPARE(f.relaunches, resetWorks && relaunchSet ? 1 : 0);
        QCOMPARE(f.desktop.permission.requests, resetWorks && relaunchSet ? 0 : 1);
        // A failed reset keeps both the flag and the stored key.
        QCOMPARE(f.model->permissionNeedsReset(), !resetWorks);
        QCOMPARE(f.prefs.value(PermissionController::permissionResetPendingKey).isValid(), !resetWorks);
        if (!resetWorks) {
            QVERIFY(f.model->notice().isError);
            QVERIFY(f.model->notice().text.startsWith(u"권한 기록을 지우지 못했습니다."_s));
        }
    }
};

QTEST_MAIN(TestPermissionController)
#include "tst_PermissionController.moc"
