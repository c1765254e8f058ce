#include "Autostart.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

class TestAutostart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onAndOff() {
        QTemporaryDir home;
        const Autostart autostart(home.filePath(u"config/autostart"_s), u"/usr/bin/glintfold"_s);
        QVERIFY(!autostart.isEnabled());
        QCOMPARE(autostart.setEnabled(false), std::nullopt); // off already: nothing to do
        QCOMPARE(autostart.setEnabled(true), std::nullopt);  // makes the missing folder too
        QVERIFY(autostart.isEnabled());
        // The newlines on both sides make the text match only a whole line, so the path must be
        // quoted and followed by nothing.
        QVERIFY(test::readFile(autostart.entryPath()).contains("\nExec=\"/usr/bin/glintfold\"\n"));
        QCOMPARE(autostart.setEnabled(false), std::nullopt);
        QVERIFY(!QFile::exists(autostart.entryPath()));
        QVERIFY(!autostart.isEnabled());
    }

    void switchedOffByTheDesktop_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ours") << Autostart::entry(u"/usr/bin/glintfold"_s) << true;
        QTest::newRow("hidden") << QByteArray(
                                       "[Desktop Entry]\nType=Application\nExec=glintfold\nHidden=true\n")
                                << false;
        QTest::newRow("switched off in GNOME")
            << QByteArray("[Desktop Entry]\nExec=glintfold\nX-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("Hidden in another group only")
            << QByteArray("[Desktop Entry]\nExec=glintfold\n[Desktop Action x]\nHidden=true\n") << true;
    }

    void switchedOffByTheDesktop() {
        QFETCH(QByteArray, entry);
        QFETCH(bool, enabled);
        QTemporaryDir folder;
        const Autostart autostart(folder.path(), u"/usr/bin/glintfold"_s);
        test::writeFile(autostart.entryPath(), entry);
        QCOMPARE(autostart.isEnabled(), enabled);
    }

    // A folder that cannot be written: said in Korean, and the setting stays off.
    void failureIsSaid() {
        QTemporaryDir home;
        // A regular file in the folder's place stops root too, which a folder without write
        // permission would not.
        test::writeFile(home.filePath(u"autostart"_s), "a file where the folder should be");
        const Autostart autostart(home.filePath(u"autostart"_s), u"/usr/bin/glintfold"_s);
        const std::optional<QString> failed = autostart.setEnabled(true);
        QVERIFY(failed);
        QVERIFY2(failed->startsWith(u"로그인할 때 시작을 켜지 못했습니다: "_s), qPrintable(*failed));
        QVERIFY(!autostart.isEnabled());
    }

    void oddProgramPaths_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("exec"); // the Exec line's value after the temporary folder
        QTest::newRow("spaces") << u"my programs/glint fold"_s << QByteArray("/my programs/glint fold\"");
        QTest::newRow("quotes") << u"say \"hi\"/it's"_s << QByteArray("/say \\\\\"hi\\\\\"/it's\"");
        QTest::newRow("shell characters")
            << u"$HOME `id` ;&|/glintfold"_s << QByteArray("/\\\\$HOME \\\\`id\\\\` ;&|/glintfold\"");
        QTest::newRow("field codes") << u"100%/glint%ffold %u"_s << QByteArray("/100%%/glint%%ffold %%u\"");
        QTest::newRow("backslashes") << u"back\\slash/x\\y"_s
                                     << QByteArray("/back\\\\\\\\slash/x\\\\\\\\y\"");
        QTest::newRow("Korean") << u"내 프로그램/글린트폴드"_s << QByteArray("/내 프로그램/글린트폴드\"");
    }

    // The entry runs exactly the program it names, however odd its path: GLib's own launcher
    // (what GNOME, Xfce and others start autostart entries with) runs it, and the desktop file
    // passes the validator.
    void oddProgramPaths() {
        QFETCH(QString, name);
        QFETCH(QByteArray, exec);
        if (QStandardPaths::findExecutable(u"gio"_s).isEmpty())
            QSKIP("gio (libglib2.0-bin) is not installed");
        QTemporaryDir dir;
        const QString program = dir.filePath(name);
        QVERIFY(QDir().mkpath(QFileInfo(program).path()));
        const QString marker = dir.filePath(u"ran"_s);
        test::writeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > '" + QFile::encodeName(marker) + "'\n");
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        const Autostart autostart(dir.filePath(u"autostart"_s), program);
        QCOMPARE(autostart.setEnabled(true), std::nullopt);

        QCOMPARE(test::readFile(autostart.entryPath()).split('\n').value(4),
                 "Exec=\"" + QFile::encodeName(dir.path()) + exec);

        QProcess validate;
        validate.start(u"desktop-file-validate"_s, {autostart.entryPath()});
        QVERIFY(validate.waitForFinished());
        QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());

        // GLib looks for the program under its name before expanding "%%" (GLib 2.74), so a path
        // with "%" is launched by desktops that follow the Desktop Entry format (KDE) but not by GLib's.
        if (name.contains(u'%'))
            return;
        QProcess launch;
        launch.setProcessChannelMode(QProcess::ForwardedChannels);
        launch.start(u"gio"_s, {u"launch"_s, autostart.entryPath()});
        QVERIFY(launch.waitForFinished());
        // (The shell makes the file before it writes to it: wait for what it writes.)
        QTRY_COMPARE(QString::fromUtf8(test::readFile(marker)), program);
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_Autostart.moc"
