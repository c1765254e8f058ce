/*
 * Checks PermissionRecovery::becamePending against a table of launch states, one call per row. A
 * grant to a version other than the current one counts as pending. A missing grant does so only
 * for a program that was launched before and has no last version recorded.
 */
#include "PermissionRecovery.h"

#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

class TestPermissionRecovery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void becamePending_data() {
        QTest::addColumn<bool>("launchedBefore");
        QTest::addColumn<QString>("last");    // null: absent
        QTest::addColumn<QString>("granted"); // null: absent
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("pending");
        QTest::newRow("granted to this version") << true << u"1.3"_s << u"1.3"_s << u"1.3"_s << false;
        QTest::newRow("granted to an older version") << true << u"1.3"_s << u"1.2"_s << u"1.3"_s << true;
        QTest::newRow("granted to another, never launched")
            << false << QString() << u"1.2"_s << u"1.3"_s << true;
        QTest::newRow("old version without keys") << true << QString() << QString() << u"1.3"_s << true;
        // Differs from the row above only in the launched flag, which alone decides the result
        // when neither version is recorded.
        QTest::newRow("first launch ever") << false << QString() << QString() << u"1.3"_s << false;
        QTest::newRow("launched, never granted") << true << u"1.3"_s << QString() << u"1.3"_s << false;
        QTest::newRow("empty version, granted to it") << true << u""_s << u""_s << u""_s << false;
        QTest::newRow("empty version, granted to another") << true << u""_s << u"1.2"_s << u""_s << true;
    }

    void becamePending() {
        QFETCH(bool, launchedBefore);
        QFETCH(QString, last);
        QFETCH(QString, granted);
        QFETCH(QString, current);
        QFETCH(bool, pending);
        // Tests isNull, not isEmpty, so that an empty version string still reaches the call as a
        // present value.
        const auto opt = [](const QString& s) { return s.isNull() ? std::nullopt : std::optional(s); };
        QCOMPARE(PermissionRecovery::becamePending(launchedBefore, opt(last), opt(granted), current),
                 pending);
    }
};

QTEST_GUILESS_MAIN(TestPermissionRecovery)
#include "tst_PermissionRecovery.moc"
