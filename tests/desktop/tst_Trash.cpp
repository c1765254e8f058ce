/*
 * Moves real files into a freedesktop.org trash and back, then looks at what is left on disk: the
 * file, its .trashinfo record and the folders around them. Test functions build their own
 * QTemporaryDir tree and pass a data folder inside it to FreedesktopTrash, so the user's own trash
 * stays out of play. Where a _data function exists, its rows name a situation as a string, and the
 * test body sets that situation up before the call it checks. The file system cases also need a
 * second mount, which Mount supplies when the test runs as root; otherwise they are skipped.
 */
#include "FreedesktopTrash.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// Gives the bytes the POSIX calls expect. The array is a temporary, so constData() on it is valid
// only until the end of the full expression that calls it.
QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// A small file system of its own, mounted for the test (root only).
class Mount {
public:
    explicit Mount(const QString& where)
        : m_where(where) {
        // mount needs an existing directory to mount on.
        QDir().mkpath(where);
        // The user check comes first, so mount is not even started without root. QProcess::execute
        // returns a negative value when the program cannot start or crashes, so that counts as not
        // mounted too.
        m_mounted = ::geteuid() == 0 && QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s,
                                                                       u"size=1m"_s, u"tmpfs"_s, where}) == 0;
    }
    // Unmounts only what the constructor mounted. Declare a Mount after the QTemporaryDir that
    // holds it: destruction runs in reverse, so the mount is gone before the directory tree is
    // removed.
    ~Mount() {
        if (m_mounted)
            QProcess::execute(u"umount"_s, {m_where});
    }
    [[nodiscard]] bool mounted() const { return m_mounted; }

private:
    QString m_where;
    bool m_mounted = false;
};

} // namespace

class TestTrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The home trash is made when it is missing, the file lands in its files/ folder, and the info
    // file says where it came from; nothing appears in the working directory.
    void homeTrashIsMadeAndRecordsTheOrigin() {
        QTemporaryDir root, work;
        // None of these three folders exists yet, so the move has to create the whole chain.
        const QString dataHome = root.filePath(u"no/such/data"_s);
        const QString file = root.filePath(u"보관함 1/capture-0001.png"_s);
        test::writeFile(file, "pixels");
        const QString before = QDir::currentPath();
        // The working directory is an empty folder during the move, so a path wrongly taken as
        // relative would leave an entry there. It is set back before the first QVERIFY, because a
        // failing check returns at once and would leave later tests in a deleted folder.
        QDir::setCurrent(work.path());
        const auto moved = FreedesktopTrash(dataHome, ::getuid()).moveToTrash(file);
        QDir::setCurrent(before);
        QVERIFY(moved);
        QCOMPARE(moved.value(), dataHome + u"/Trash/files/capture-0001.png"_s);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(test::readFile(moved.value()), QByteArray("pixels"));
        const QByteArray info = test::readFile(dataHome + u"/Trash/info/capture-0001.png.trashinfo"_s);
        // The slash is kept while the space and the Korean letters are percent-encoded, so "보관함 1"
        // ends in "%201". Only the start is compared, since the deletion date changes with each
        // run.
        QVERIFY2(
            info.startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(file, "/") + "\nDeletionDate="),
            info.constData());
        QCOMPARE(test::entriesOf(work.path()), QStringList());
        struct stat st;
        QCOMPARE(::stat(native(dataHome + u"/Trash"_s).constData(), &st), 0);
        // The mask drops the file type bits; what remains must be access for the owner alone.
        QCOMPARE(int(st.st_mode & 0777), 0700);
    }

    void sameNamesGetNewNames() {
        QTemporaryDir root;
        const FreedesktopTrash trash(root.filePath(u"data"_s), ::getuid());
        QStringList went;
        // Each file holds the name of its folder, so a later move that overwrote or mixed up an
        // earlier one would show in the contents. The number goes before the extension and starts
        // at 2.
        for (const char* folder : {"a", "b", "c"}) {
            const QString file = root.filePath(QString::fromLatin1(folder) + u"/capture-0001.png"_s);
            test::writeFile(file, folder);
            const auto moved = trash.moveToTrash(file);
            QVERIFY(moved);
            went.append(QFileInfo(moved.value()).fileName());
            QCOMPARE(test::readFile(moved.value()), QByteArray(folder));
        }
        QCOMPARE(went,
                 (QStringList{u"capture-0001.png"_s, u"capture-0001.2.png"_s, u"capture-0001.3.png"_s}));
        QCOMPARE(test::entriesOf(root.filePath(u"data/Trash/info"_s)).size(), 3);
    }

    // Failures are failures, and the file stays where it was.
    // A file goes back where it came from, its record in the Trash gone; never over a file that
    // has taken its name since, and never anywhere when its folder is gone.
    void restorePutsBackWithoutReplacing_data() {
        QTest::addColumn<QString>("since"); // what happened to the original place meanwhile
        QTest::addColumn<QString>("why");   // empty: put back
        QTest::newRow("nothing: put back") << u""_s << u""_s;
        QTest::newRow("a new file under its name") << u"taken"_s << u"같은 이름의 파일이 이미 있습니다."_s;
        QTest::newRow("its folder removed") << u"folderGone"_s << u"원래 폴더가 없습니다."_s;
        QTest::newRow("emptied from the Trash") << u"emptied"_s << u"휴지통에 파일이 더 이상 없습니다."_s;
    }
    void restorePutsBackWithoutReplacing() {
        QFETCH(QString, since);
        QFETCH(QString, why);
        QTemporaryDir root;
        const QString dataHome = root.filePath(u"data"_s);
        const QString file = root.filePath(u"보관함/capture-0002.png"_s);
        test::writeFile(file, "pixels");
        const FreedesktopTrash trash(dataHome, ::getuid());
        const auto moved = trash.moveToTrash(file);
        QVERIFY(moved);
        const QString info = dataHome + u"/Trash/info/capture-0002.png.trashinfo"_s;
        QVERIFY(QFile::exists(info));
        // The change happens after the move, so restore meets a place that differs from the one
        // the file left. The new file has other contents, which lets the checks below tell the two
        // apart.
        if (since == u"taken")
            test::writeFile(file, "another program's");
        else if (since == u"folderGone")
            QVERIFY(QDir(root.filePath(u"보관함"_s)).removeRecursively());
        else if (since == u"emptied")
            QVERIFY(QFile::remove(moved.value()));

        const auto restored = FreedesktopTrash::restore(moved.value(), file);
        if (why.isEmpty()) {
            QVERIFY(restored);
            QCOMPARE(test::readFile(file), QByteArray("pixels"));
            QVERIFY(!QFile::exists(moved.value()));
            QVERIFY(!QFile::exists(info));
            return;
        }
        QVERIFY(!restored);
        QCOMPARE(restored.error().why, why);
        // Only here do both files still exist. Neither may have been touched by the refused
        // restore.
        if (since == u"taken") {
            QCOMPARE(test::readFile(file), QByteArray("another program's"));
            QCOMPARE(test::readFile(moved.value()), QByteArray("pixels"));
            QVERIFY(QFile::exists(info)); // still listed in the Trash, to be put back by hand
        }
    }

    void failuresLeaveTheFile_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("why"); // how the reason begins
        QTest::newRow("the data folder is a file")
            << u"data is a file"_s << u"휴지통 폴더를 쓸 수 없습니다."_s;
        QTest::newRow("files/ is a file")
            << u"files is a file"_s << u"휴지통 폴더를 쓸 수 없습니다. 폴더가 아닙니다."_s;
        QTest::newRow("the file is missing") << u"missing"_s << u"파일이 이미 없습니다."_s;
    }

    void failuresLeaveTheFile() {
        QFETCH(QString, situation);
        QTemporaryDir root;
        const QString dataHome = root.filePath(u"data"_s);
        const QString file = root.filePath(u"caps/capture-0001.png"_s);
        if (situation != u"missing"_s)
            test::writeFile(file, "pixels");
        if (situation == u"data is a file"_s)
            test::writeFile(dataHome, "x");
        // A plain file sits where the files/ folder belongs, while its parent Trash is a proper
        // folder.
        if (situation == u"files is a file"_s)
            test::writeFile(dataHome + u"/Trash/files"_s, "x");
        QFETCH(QString, why);
        const auto moved = FreedesktopTrash(dataHome, ::getuid()).moveToTrash(file);
        QVERIFY(!moved);
        QVERIFY2(moved.error().why.startsWith(why), qPrintable(moved.error().why));
        if (situation != u"missing"_s)
            QCOMPARE(test::readFile(file), QByteArray("pixels"));
        // A failed move must not leave a record without a file. When the data folder is itself a
        // file, info/ cannot exist and the first half already holds.
        QVERIFY(!QDir(dataHome + u"/Trash/info"_s).exists() ||
                test::entriesOf(dataHome + u"/Trash/info"_s).isEmpty());
    }

    // On another file system the file goes to that file system's own trash: $topdir/.Trash/$uid when
    // .Trash is a real sticky folder, else $topdir/.Trash-$uid; never across devices, never to a
    // trash folder somebody else owns.
    void otherFileSystems_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected"); // relative to the top directory; empty: refused
        const QString uid = QString::number(::getuid());
        QTest::newRow("no trash yet") << u""_s << u".Trash-%1/files/capture-0001.png"_s.arg(uid);
        QTest::newRow("a sticky .Trash") << u"sticky"_s << u".Trash/%1/files/capture-0001.png"_s.arg(uid);
        QTest::newRow(".Trash without the sticky bit")
            << u"plain"_s << u".Trash-%1/files/capture-0001.png"_s.arg(uid);
        QTest::newRow(".Trash as a link") << u"link"_s << u".Trash-%1/files/capture-0001.png"_s.arg(uid);
        QTest::newRow(".Trash-uid owned by another user") << u"foreign"_s << u""_s;
    }

    void otherFileSystems() {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        if (::geteuid() != 0)
            QSKIP("mounting a file system for the test needs root");
        QTemporaryDir root;
        const Mount mount(root.filePath(u"disk"_s));
        if (!mount.mounted())
            QSKIP("this machine does not allow mounting a tmpfs here");
        const QString top = root.filePath(u"disk"_s);
        const QString trashDir = top + u"/.Trash"_s;
        if (setup == u"sticky"_s || setup == u"plain"_s) {
            QVERIFY(QDir().mkdir(trashDir));
            // chmod sets the mode explicitly because mkdir's is cut by the umask. The two rows
            // differ only in the sticky bit.
            QCOMPARE(::chmod(native(trashDir).constData(), setup == u"sticky"_s ? 01777 : 0777), 0);
        }
        if (setup == u"link"_s) {
            // The link's target is a sticky folder that would qualify by itself, so being a link
            // is the only ground for passing it over.
            QVERIFY(QDir().mkdir(top + u"/elsewhere"_s));
            QCOMPARE(::chmod(native(top + u"/elsewhere"_s).constData(), 01777), 0);
            QCOMPARE(::symlink("elsewhere", native(trashDir).constData()), 0);
        }
        if (setup == u"foreign"_s) {
            const QString own = top + u"/.Trash-"_s + QString::number(::getuid());
            QVERIFY(QDir().mkdir(own));
            // Giving the folder to another user needs root, which the check above has ensured.
            QCOMPARE(::chown(native(own).constData(), 4242, 4242), 0);
        }
        const QString file = top + u"/caps/capture-0001.png"_s;
        test::writeFile(file, "pixels");
        // The data folder lies outside the mount, so the home trash is on another device than the
        // file.
        const auto moved = FreedesktopTrash(root.filePath(u"data"_s), ::getuid()).moveToTrash(file);
        if (expected.isEmpty()) {
            QVERIFY(!moved);
            QCOMPARE(test::readFile(file), QByteArray("pixels"));
            return;
        }
        QVERIFY(moved);
        QCOMPARE(moved.value(), top + u'/' + expected);
        QVERIFY(!QFile::exists(file));
        QVERIFY(!QDir(root.filePath(u"data/Trash"_s)).exists()); // the home trash was not used
        // Climbs from files/ to its sibling info/, which works for both the .Trash/uid and the
        // .Trash-uid layout.
        const QString info =
            QFileInfo(moved.value()).absolutePath() + u"/../info/capture-0001.png.trashinfo"_s;
        // The newlines on both sides pin the whole line, so an absolute path ending the same way
        // would not match.
        QVERIFY(test::readFile(info).contains("\nPath=caps/capture-0001.png\n")); // relative to the top
    }
};

QTEST_GUILESS_MAIN(TestTrash)
#include "tst_Trash.moc"
