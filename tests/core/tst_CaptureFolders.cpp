/*
 * Checks how capture folders are listed, named and created, on real temporary directories. A raw
 * name is first cleaned, which may leave no name at all, and creation then returns either the
 * cleaned name or an error that carries the path and the cause. The cleaning rules are pinned in a
 * table of their own, so the creation tests need only a few names to show that the same rules
 * apply. Each test that touches the disk makes its own root folder.
 */
#include "CaptureFolders.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <unistd.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

class TestCaptureFolders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only visible folders count: ".hidden" and the plain file are left out. Numbers sort by
    // value, so "2월" comes before "10월", although by characters "1" would come first.
    void list() {
        QTemporaryDir root;
        QDir dir(root.path());
        for (const QString& name : {u"10월"_s, u"2월"_s, u".hidden"_s, u"Alpha"_s, u"alpha 2"_s})
            QVERIFY(dir.mkdir(name));
        test::writeFile(dir.filePath(u"x.png"_s));
        QCOMPARE(CaptureFolders::list(root.path()),
                 (QStringList{u"2월"_s, u"10월"_s, u"Alpha"_s, u"alpha 2"_s}));
        // A folder that does not exist gives an empty list, not a failure.
        QCOMPARE(CaptureFolders::list(root.path() + u"/missing"_s), QStringList());
    }

    void sanitizedName_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected"); // null: no name
        QTest::newRow("line break becomes a space") << u" 회의 자료\n2부 "_s << u"회의 자료 2부"_s;
        // Each break character becomes its own space, and spaces inside the name are not merged.
        QTest::newRow("CRLF is two breaks") << u"a\r\nb"_s << u"a  b"_s;
        QTest::newRow("slash and colon") << u"a/b:c"_s << u"a-b-c"_s;
        QTest::newRow("leading dots") << u"...secret"_s << u"secret"_s;
        QTest::newRow("parent folder") << u".."_s << QString();
        // The slashes become dashes first, giving "..-..-etc"; then the leading dots go. The inner
        // dots may stay, since without slashes they no longer name a parent folder.
        QTest::newRow("escape attempt") << u"../../etc"_s << u"-..-etc"_s;
        QTest::newRow("only dots") << u"...."_s << QString();
        QTest::newRow("spaces and line breaks") << u" \n \u2029 "_s << QString();
        QTest::newRow("empty") << u""_s << QString();
        // Removing the dot uncovers a space, which has to be trimmed in turn.
        QTest::newRow("dot then space") << u". x"_s << u"x"_s;
        // Found by fuzzing the stored settings: dots, a tab and a dot again came out as a hidden
        // folder (".<tab>s"), and a second pass changed the name again.
        QTest::newRow("dots, a tab, a dot") << u"........\t.\t\u0010s"_s << u"\u0010s"_s;
        // Dots and spaces alternate, so one pass over each is not enough: stripping goes on until
        // the name starts with neither.
        QTest::newRow("dots and spaces, twice") << u". . .x"_s << u"x"_s;
        QTest::newRow("100 characters") << QString(100, u'a') << QString(80, u'a');
        // The cut at 80 leaves 79 letters and a space, so the end has to be trimmed after cutting
        // as well.
        QTest::newRow("80th character is a space") << QString(79, u'b') + u" cc"_s << QString(79, u'b');
        // Each x becomes three code points that form one Korean syllable. The limit counts 80 such
        // syllables, 240 code units, and so does not cut one in the middle.
        QTest::newRow("graphemes") << QString(90, u'x').replace(u"x"_s, u"\u1112\u1161\u11AB"_s)
                                   << QString(80, u'x').replace(u"x"_s, u"\u1112\u1161\u11AB"_s);
        QTest::newRow("unicode spaces trimmed") << u"\u3000폴더\u00A0"_s << u"폴더"_s;
    }

    void sanitizedName() {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        const auto name = CaptureFolders::sanitizedName(raw);
        // A name must be present exactly when the row expects one; it is dereferenced only after
        // this check.
        QCOMPARE(name.has_value(), !expected.isNull());
        if (name) {
            QCOMPARE(*name, expected);
            QVERIFY(!name->contains(u'/') && !name->startsWith(u'.'));
            QCOMPARE(CaptureFolders::sanitizedName(*name), name); // a second pass changes nothing
        }
    }

    void createReusesAnExistingFolder() {
        QTemporaryDir root;
        const auto first = CaptureFolders::create(u"보고서"_s, root.path());
        QVERIFY(first.ok());
        QCOMPARE(first.value(), u"보고서"_s);
        test::writeFile(root.path() + u"/보고서/keep.png"_s);
        // This spelling cleans to the name of the existing folder. Creation must succeed and leave
        // keep.png where it is.
        const auto second = CaptureFolders::create(u" 보고서\n"_s, root.path());
        QVERIFY(second.ok());
        QCOMPARE(second.value(), u"보고서"_s);
        QCOMPARE(test::entriesOf(root.path() + u"/보고서"_s), QStringList{u"keep.png"_s});
    }

    void createMakesMissingParents() {
        QTemporaryDir root;
        const QString parent = root.path() + u"/a/b"_s;
        // The slash becomes a dash, so one folder "x-y" is made and not "y" inside "x"; the
        // missing "a" and "b" are made on the way.
        const auto made = CaptureFolders::create(u"x/y"_s, parent);
        QVERIFY(made.ok());
        QCOMPARE(made.value(), u"x-y"_s);
        QVERIFY(QFileInfo(parent + u"/x-y"_s).isDir());
    }

    void createFailures_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("blockedByFile");
        // The whole text for a refused name, but only its beginning for a blocked path: the
        // temporary root is not known until the test runs.
        QTest::addColumn<QString>("message");
        QTest::newRow("only dots") << u"..."_s << false
                                   << u"폴더 이름으로 쓸 수 없습니다. 다른 이름을 입력해 주세요."_s;
        QTest::newRow("only white space")
            << u" \n "_s << false << u"폴더 이름으로 쓸 수 없습니다. 다른 이름을 입력해 주세요."_s;
        QTest::newRow("a file is in the way") << u"notes"_s << true << u"저장 폴더를 만들 수 없습니다: "_s;
    }

    void createFailures() {
        QFETCH(QString, raw);
        QFETCH(bool, blockedByFile);
        QFETCH(QString, message);
        QTemporaryDir root;
        if (blockedByFile)
            test::writeFile(root.path() + u"/notes"_s);
        // Taken after the blocking file is written, so that the file does not count as something
        // creation left behind.
        const QStringList before = test::entriesOf(root.path());
        const auto made = CaptureFolders::create(raw, root.path());
        QVERIFY(!made.ok());
        const QString expected =
            blockedByFile
                ? message + root.path() + u"/notes (그 자리나 그 위에 폴더가 아닌 파일이 있습니다.)"_s
                : message;
        QCOMPARE(made.error().errorDescription(), expected);
        QCOMPARE(test::entriesOf(root.path()), before); // nothing created
    }

    // The cause is said: a read-only disk (a mount of the test's own when root), no permission.
    void causesAreSaid() {
        QTemporaryDir root;
        // Root is not held back by permission bits, so the refused permission can only be shown as
        // another user.
        if (::geteuid() != 0) {
            // Read and execute without write: the folder can be entered and searched, but nothing
            // can be made in it.
            QVERIFY(QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            const auto made = CaptureFolders::create(u"new"_s, root.path());
            QVERIFY(!made.ok());
            QCOMPARE(made.error().why(), u"접근 권한이 없습니다."_s);
            return;
        }
        QVERIFY(QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"ro,size=1m"_s, u"none"_s,
                                               root.path()}) == 0);
        // Set up once the mount has succeeded, so it also runs when a later check fails and
        // returns. It is destroyed before the temporary folder, which can only be removed once
        // nothing is mounted on it.
        const auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_s, {root.path()}); });
        // The parent "a" is missing too, yet the message has to name the full folder asked for,
        // "a/new".
        const auto made = CaptureFolders::create(u"new"_s, root.path() + u"/a"_s);
        QVERIFY(!made.ok());
        QCOMPARE(made.error().errorDescription(), u"저장 폴더를 만들 수 없습니다: "_s + root.path() +
                                                      u"/a/new (읽기 전용 파일 시스템입니다.)"_s);
    }

    void createUnderAFile() {
        // A parent that is a regular file cannot hold folders, whoever runs the test (root included).
        QTemporaryDir root;
        const QString parent = root.path() + u"/file"_s;
        test::writeFile(parent);
        const auto made = CaptureFolders::create(u"new"_s, parent);
        QVERIFY(!made.ok());
        // Compares the whole error: the path is the folder asked for, not the file in its way, and
        // the cause is the system's code for a path part that is not a directory.
        QCOMPARE(made.error(), CaptureError::cannotCreateDirectory(parent + u"/new"_s, ENOTDIR));
    }
};

QTEST_GUILESS_MAIN(TestCaptureFolders)
#include "tst_CaptureFolders.moc"
