/*
 * Checks the sandboxed desktop adapters from both sides: what each one reported or left on disk,
 * and what the fake portal recorded being asked. A test picks the portal's behaviour through its
 * command-line arguments, makes one or two adapter calls and then compares the outcome with that
 * record. A portal a test needs has to be started before the adapter is called, and cleanup takes
 * it off the bus again so that the next row meets only the portal it starts itself. Answers that
 * come back asynchronously are awaited with QTRY macros, which keep the event loop running.
 */
#include "DesktopAdapters.h"
#include "FakePortal.h"
#include "MemoryPreferences.h"
#include "SandboxPortals.h"
#include "WaylandToast.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QTemporaryDir>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Inside a Flatpak sandbox: trash, autostart, "show in file manager" and notifications go through
// the desktop portals, here a fake one on a private session bus that follows the published
// interfaces (tests/support/fake_portal.py) and notes what it was asked.
class TestSandboxPortals : public QObject {
    Q_OBJECT

    QProcess m_portal;

    void startPortal(const QStringList& arguments) { startFakePortal(m_portal, arguments); }

    static QStringList calls() {
        const QDBusReply<QStringList> reply =
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                u"org.freedesktop.portal.Desktop"_s, u"/org/freedesktop/portal/desktop"_s,
                u"io.glintfold.FakePortal"_s, u"Calls"_s));
        // The placeholder keeps a failed query apart from an empty record: reveal expects an empty
        // list in one row, and a portal that had died would otherwise pass there.
        return reply.isValid() ? reply.value() : QStringList{u"(no answer)"_s};
    }

    // The three bytes are no real image, which is enough because the tests only look at whether
    // the path exists. The file is closed on return, before the caller hands the path on.
    static void writeFile(const QString& path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
    }

private Q_SLOTS:
    void cleanup() {
        m_portal.kill();
        m_portal.waitForFinished();
        // The bus drops the name a little after the process ends. Without this wait, a row that
        // expects no portal could still find the last one registered.
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            u"org.freedesktop.portal.Desktop"_s));
    }

    // The same path is asked about before and after the file is made, so only its existence can
    // change the answer.
    void insideOnlyWhereFlatpakSaysSo() {
        QTemporaryDir root;
        QVERIFY(!insideFlatpak(root.filePath(u".flatpak-info"_s)));
        writeFile(root.filePath(u".flatpak-info"_s));
        QVERIFY(insideFlatpak(root.filePath(u".flatpak-info"_s)));
    }

    // The file goes where the portal puts it; never into a trash folder inside the sandbox.
    void trash_data() {
        QTest::addColumn<bool>("portalRuns");
        QTest::addColumn<bool>("portalTrashes");
        // Empty means the move should succeed; otherwise it is the start of the expected message,
        // so details may follow it.
        QTest::addColumn<QString>("failure");
        QTest::newRow("moved by the portal") << true << true << QString();
        QTest::newRow("the portal could not")
            << true << false << u"데스크톱이 이 파일을 휴지통으로 옮기지 못했습니다."_s;
        QTest::newRow("no portal") << false << false << u"데스크톱의 휴지통 포털이 응답하지 않았습니다"_s;
    }

    void trash() {
        QFETCH(bool, portalRuns);
        QFETCH(bool, portalTrashes);
        QFETCH(QString, failure);
        QTemporaryDir home, hostTrash;
        // A home trash would be made under this folder, as data/Trash, so the check below can tell
        // that none was.
        qputenv("XDG_DATA_HOME", home.filePath(u"data"_s).toUtf8());
        const QString capture = home.filePath(u"capture-0001.png"_s);
        writeFile(capture);
        // Without --trash-into the portal still runs and records the request, but moves nothing.
        if (portalRuns)
            startPortal(portalTrashes ? QStringList{u"--trash-into"_s, hostTrash.path()} : QStringList{});

        SystemFileManager files(
            QDBusConnection::sessionBus(), [](const QUrl&) {}, 1s, true);
        const Result<TrashedFile, QString> moved = files.moveToTrash(capture);

        QCOMPARE(moved.ok(), failure.isEmpty());
        if (!moved.ok())
            QVERIFY2(moved.error().startsWith(failure), qPrintable(moved.error()));
        // Both kinds of failure must leave the capture where it was.
        QCOMPARE(QFileInfo::exists(capture), !portalTrashes);
        QCOMPARE(QFileInfo::exists(hostTrash.filePath(u"capture-0001.png"_s)), portalTrashes);
        QVERIFY(!QFileInfo::exists(home.filePath(u"data/Trash"_s)));
        if (portalRuns)
            QCOMPARE(calls(), QStringList{u"TrashFile "_s + capture});
    }

    // OpenDirectory shows the file in its folder; a portal without it leaves the folder to be opened.
    void reveal_data() {
        QTest::addColumn<QString>("portal");
        QTest::addColumn<bool>("opensFolder");
        QTest::newRow("OpenDirectory") << u"yes"_s << false;
        QTest::newRow("a portal older than OpenDirectory") << u"missing"_s << true;
    }

    void reveal() {
        QFETCH(QString, portal);
        QFETCH(bool, opensFolder);
        QTemporaryDir folder;
        const QString capture = folder.filePath(u"capture-0002.png"_s);
        writeFile(capture);
        startPortal({u"--open-directory"_s, portal});
        QList<QUrl> opened;
        SystemFileManager files(
            QDBusConnection::sessionBus(), [&opened](const QUrl& url) { opened.append(url); }, 1s, true);

        files.revealFile(capture);

        // Exactly one route may be taken: the folder is opened and nothing recorded, or the
        // request is recorded and no folder opened.
        if (opensFolder) {
            QTRY_COMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
            QCOMPARE(calls(), QStringList{});
        } else {
            QTRY_COMPARE(calls(), QStringList{u"OpenDirectory "_s + capture});
            QTest::qWait(100); // the Response has come and gone
            QCOMPARE(opened, QList<QUrl>{});
        }
    }

    // The switch shows what the portal allowed, and a refusal is said.
    void startAtLogin_data() {
        QTest::addColumn<QString>("portal");
        QTest::addColumn<bool>("wanted");
        // Whether the change went through, not whether autostart is on: "allowed off" holds and
        // ends disabled.
        QTest::addColumn<bool>("holds");
        QTest::addColumn<bool>("enabledAfter");
        QTest::newRow("allowed on") << u"allow"_s << true << true << true;
        QTest::newRow("allowed off") << u"allow"_s << false << true << false;
        QTest::newRow("refused") << u"deny"_s << true << false << false;
        QTest::newRow("dismissed") << u"cancel"_s << true << false << false;
    }

    void startAtLogin() {
        QFETCH(QString, portal);
        QFETCH(bool, wanted);
        QFETCH(bool, holds);
        QFETCH(bool, enabledAfter);
        startPortal({u"--background"_s, portal});
        test::MemoryPreferences preferences;
        // Starts from the opposite state, so an allowed change has to alter the record to pass.
        // "allowed off" begins at true and must end at false, while a refused switch-on begins at
        // false and must stay there.
        preferences.setValue(BackgroundPortalLoginStart::recordKey, !wanted);
        BackgroundPortalLoginStart autostart(QDBusConnection::sessionBus(), preferences);

        // The outer optional says whether the callback has run; the inner one carries the failure
        // text and is empty on success.
        std::optional<std::optional<QString>> answer;
        autostart.change(wanted, [&answer](const std::optional<QString>& failure) { answer = failure; });

        QTRY_VERIFY(answer.has_value());
        QCOMPARE(!answer->has_value(), holds);
        if (!holds)
            QVERIFY(answer->value().contains(u"허락하지 않았습니다"_s) ||
                    answer->value().contains(u"끄지 못했습니다"_s));
        QCOMPARE(autostart.isEnabled(), enabledAfter);
        QCOMPARE(calls(), QStringList{u"RequestBackground autostart=%1 commandline=glintfold"_s.arg(
                              wanted ? u"True"_s : u"False"_s)});
    }

    // With no portal started, the callback must still come, with a failure, and the empty
    // preferences must not end up saying enabled.
    void startAtLoginWithoutPortal() {
        test::MemoryPreferences preferences;
        BackgroundPortalLoginStart autostart(QDBusConnection::sessionBus(), preferences);
        std::optional<std::optional<QString>> answer;
        autostart.change(true, [&answer](const std::optional<QString>& failure) { answer = failure; });
        QTRY_VERIFY(answer.has_value());
        QVERIFY(answer->has_value());
        QVERIFY2(answer->value().startsWith(u"데스크톱의 백그라운드 포털에 닿을 수 없습니다"_s),
                 qPrintable(**answer));
        QVERIFY(!autostart.isEnabled());
    }

    // Plain text as the names are, and the picture as PNG bytes.
    void notification() {
        startPortal({});
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        wayland::WaylandToast toast(nullptr, nullptr, true);

        // The unclosed tag must arrive letter for letter, neither stripped nor escaped.
        toast.show(u"<b>capture-0003.png"_s, u"3장 쌓였습니다"_s, picture, false);
        toast.show(u"저장하지 못했습니다"_s, u"디스크가 가득 찼습니다"_s, QImage(), true);

        // Both notifications carry the id "capture", so the second takes the place of the first on
        // the desktop. The error flag shows up as high priority, and a null image as no icon.
        QTRY_COMPARE(
            calls(),
            (QStringList{
                u"AddNotification capture title=<b>capture-0003.png body=3장 쌓였습니다 priority=normal icon=png"_s,
                u"AddNotification capture title=저장하지 못했습니다 body=디스크가 가득 찼습니다 priority=high icon=none"_s}));
    }
};

QTEST_MAIN(TestSandboxPortals)
#include "tst_SandboxPortals.moc"
