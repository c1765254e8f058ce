/*
 * Checks how CaptureLibrary lists the pictures of a folder and keeps their chosen order in the
 * hidden file .glintfold-order.json. The functions that work on plain lists (naturalSorted,
 * mergeOrder, reposition, move, shift) get tables of input and expected lists. The disk tests
 * build a temporary folder, put captures or an order file into it and compare what the library
 * reports and what is left on disk. Qt Test calls a slot ending in _data first and then its test
 * once per row. The POSIX calls set up what the tests need beyond Qt's file classes: raw byte
 * names, a FIFO and a chosen umask.
 */
#include "CaptureLibrary.h"
#include "FileWriting.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// Reduces the items to their ids in list order, so that one comparison checks both which captures
// are shown and in what sequence. The tests compare these ids with bare filenames, so an id has to
// equal the name without its folder.
QStringList namesOf(const QList<CaptureItem>& items) {
    QStringList names;
    for (const CaptureItem& item : items)
        names.append(item.id());
    return names;
}

// Makes a one-letter string of each character up to the terminating zero: "BCAD" becomes B, C, A,
// D. It keeps the tables of the ordering tests short.
QStringList split(const char* letters) {
    QStringList out;
    for (const char* c = letters; *c; ++c)
        out.append(QString(QLatin1Char(*c)));
    return out;
}

// A selection has no order of its own, so setOf("BD") and setOf("DB") are the same input. Where a
// test expects B before D, that order comes from the full list.
QSet<QString> setOf(const char* letters) {
    // The list needs a name because begin() and end() must belong to the same container; two calls
    // of split would give iterators into two different lists.
    const QStringList list = split(letters);
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

class TestCaptureLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Nine plain files, a folder and three links go in and four names must come out. The extension
    // matches in either case, hidden names and other extensions drop out, and a link counts by
    // what it points to. The order file is put in because it lies beside the captures in a real
    // folder.
    void imageFilenames() {
        QTemporaryDir root;
        const QString dir = root.path();
        test::touchAll(dir, {u"shot.PNG"_s, u"shot.JPEG"_s, u"a.jpg"_s, u".shot.png"_s, u"notes.txt"_s,
                             u"shot.gif"_s, u"shot"_s, u"shot.png.txt"_s, CaptureLibrary::orderFileName});
        QVERIFY(QDir(dir).mkdir(u"dir.png"_s));
        // QFile::link takes the target first and the link's own name second. The target need not
        // exist, which is how x.png comes to point at nothing.
        QVERIFY(QFile::link(dir + u"/missing.png"_s, dir + u"/x.png"_s));   // dangling
        QVERIFY(QFile::link(dir + u"/a.jpg"_s, dir + u"/link.png"_s));      // to an image
        QVERIFY(QFile::link(dir + u"/dir.png"_s, dir + u"/linkdir.png"_s)); // to a folder
        QCOMPARE(CaptureLibrary::imageFilenames(dir),
                 (QStringList{u"a.jpg"_s, u"link.png"_s, u"shot.JPEG"_s, u"shot.PNG"_s}));
        // A missing folder gives an empty list, the same answer as a folder without pictures, so a
        // caller cannot tell the two apart by it.
        QCOMPARE(CaptureLibrary::imageFilenames(dir + u"/nope"_s), QStringList());
    }

    // A name that is not UTF-8 (CP949 "회의.png" from an archive made on Korean Windows) cannot be
    // opened by name: it is left out of the captures, and named to the caller as its bytes read.
    void namesThatAreNotUtf8() {
        QTemporaryDir root;
        test::touchAll(root.path(), {u"capture-0001.png"_s});
        // The path is turned into the bytes the file system uses and the raw name is joined to it
        // as bytes. Passed through a QString, the invalid bytes would not survive.
        const QByteArray folder = QFile::encodeName(root.path()) + '/';
        // creat makes an empty file and its descriptor goes straight to close. If creat fails it
        // returns -1, close then fails as well, and the single comparison with 0 catches both.
        for (const QByteArray& raw :
             {QByteArray("\xC8\xB8\xC0\xC7.png"), QByteArray("\xFF.txt"), QByteArray(".\xC8\xB8.png")})
            QCOMPARE(::close(::creat((folder + raw).constData(), 0644)), 0);
        QStringList unnamed;
        QCOMPARE(namesOf(CaptureLibrary::items(root.path(), &unnamed)), QStringList{u"capture-0001.png"_s});
        QCOMPARE(unnamed, QStringList{u"\\xC8\\xB8\\xC0\\xC7.png"_s}); // pictures only, not hidden ones
    }

    // Valid UTF-8 is shown as it is. One invalid byte changes the whole name: its non-ASCII bytes
    // and its backslashes are all written as \xNN, so a backslash that was in the name cannot be
    // taken for the start of an escape.
    void escapedNames_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("capture-0001.png") << u"capture-0001.png"_s;
        QTest::newRow("Korean in UTF-8") << QByteArray("회의.png") << u"회의.png"_s;
        QTest::newRow("CP949") << QByteArray("\xC8\xB8\xC0\xC7-1.png") << u"\\xC8\\xB8\\xC0\\xC7-1.png"_s;
        // The last two bytes begin a three-byte character whose third byte is missing, so the name
        // ends inside a character.
        QTest::newRow("UTF-8 cut short") << QByteArray("a\xED\x9A") << u"a\\xED\\x9A"_s;
        // These bytes follow the three-byte pattern but stand for half of a UTF-16 pair, which
        // UTF-8 forbids, so they are escaped like any other invalid bytes.
        QTest::newRow("an encoded surrogate") << QByteArray("\xED\xA0\x80") << u"\\xED\\xA0\\x80"_s;
        // The two Korean letters are valid by themselves (ED 9A 8C and EC 9D 98). The FF between
        // them still turns them into escapes, which shows that the choice is made for the name as
        // a whole.
        QTest::newRow("mixed") << QByteArray("회\xFF의") << u"\\xED\\x9A\\x8C\\xFF\\xEC\\x9D\\x98"_s;
        QTest::newRow("a backslash among them") << QByteArray("a\\\xFF") << u"a\\x5C\\xFF"_s;
    }

    void escapedNames() {
        QFETCH(QByteArray, raw);
        QFETCH(QString, shown);
        QCOMPARE(FileWriting::escapedName(raw), shown);
    }

    // Runs of digits compare by value. Plain character order would give capture-10, capture-100,
    // capture-9, because 1 sorts before 9.
    void naturalSorted_data() {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("numbers by value")
            << QStringList{u"capture-10.png"_s, u"capture-9.png"_s, u"capture-100.png"_s}
            << QStringList{u"capture-9.png"_s, u"capture-10.png"_s, u"capture-100.png"_s};
        QTest::newRow("case-insensitive") << QStringList{u"b.png"_s, u"A.png"_s, u"a2.png"_s}
                                          << QStringList{u"A.png"_s, u"a2.png"_s, u"b.png"_s};
        // With case ignored the two names are equal, so the input order has to remain. The next
        // row gives them the other way round: a sort that settled the tie by case would pass one
        // of the rows and fail the other.
        QTest::newRow("stable for equal names")
            << QStringList{u"X.png"_s, u"x.png"_s} << QStringList{u"X.png"_s, u"x.png"_s};
        QTest::newRow("stable the other way")
            << QStringList{u"x.png"_s, u"X.png"_s} << QStringList{u"x.png"_s, u"X.png"_s};
        // The number stands at the start here, so digits count by value there as well as after a
        // prefix.
        QTest::newRow("Korean months")
            << QStringList{u"10월"_s, u"2월"_s} << QStringList{u"2월"_s, u"10월"_s};
        QTest::newRow("empty") << QStringList() << QStringList();
    }

    void naturalSorted() {
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        QCOMPARE(CaptureLibrary::naturalSorted(input), expected);
    }

    void mergeOrder_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("expected");
        // b.png and a.png lead because they are stored and exist. gone.png drops out as absent,
        // and the second b.png is ignored, so the first mention sets the place. The three
        // remaining files follow in natural order: capture-9, capture-10, z.
        QTest::newRow("stored first, new ones sorted after")
            << QStringList{u"b.png"_s, u"gone.png"_s, u"a.png"_s, u"b.png"_s}
            << QStringList{u"z.png"_s, u"capture-10.png"_s, u"a.png"_s, u"capture-9.png"_s, u"b.png"_s}
            << QStringList{u"b.png"_s, u"a.png"_s, u"capture-9.png"_s, u"capture-10.png"_s, u"z.png"_s};
        QTest::newRow("no stored order")
            << QStringList() << QStringList{u"b"_s, u"a"_s} << QStringList{u"a"_s, u"b"_s};
        // What is on disk decides which names appear; the stored order decides just their
        // sequence.
        QTest::newRow("nothing on disk") << QStringList{u"a"_s} << QStringList() << QStringList();
        // Stored entries are matched whole. Two of the paths end in a.png but are not cut down to
        // it, so the bare a.png is the sole entry that matches.
        QTest::newRow("paths in the order file never match")
            << QStringList{u"../a.png"_s, u"/etc/passwd"_s, u"sub/a.png"_s, u"a.png"_s}
            << QStringList{u"a.png"_s} << QStringList{u"a.png"_s};
    }

    void mergeOrder() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, expected);
        QCOMPARE(CaptureLibrary::mergeOrder(stored, existing), expected);
    }

    // Plays the first row of mergeOrder_data through real files, so that listing the folder,
    // reading the JSON and merging are checked together.
    void itemsFollowTheOrderFile() {
        QTemporaryDir root;
        const QString dir = root.path();
        test::touchAll(dir, {u"a.png"_s, u"b.png"_s, u"z.png"_s, u"capture-10.png"_s, u"capture-9.png"_s});
        test::writeFile(dir + u"/.glintfold-order.json"_s, R"(["b.png","gone.png","a.png","b.png"])");
        const QList<CaptureItem> items = CaptureLibrary::items(dir);
        QCOMPARE(namesOf(items),
                 (QStringList{u"b.png"_s, u"a.png"_s, u"capture-9.png"_s, u"capture-10.png"_s, u"z.png"_s}));
        QCOMPARE(items.first().path, dir + u"/b.png"_s);
        QCOMPARE(items.first().url(), QUrl::fromLocalFile(dir + u"/b.png"_s));
        // Listing never writes the order file back.
        QCOMPARE(test::readFile(dir + u"/.glintfold-order.json"_s),
                 QByteArray(R"(["b.png","gone.png","a.png","b.png"])"));
    }

    // An empty folder, a folder whose order file names a capture that is not there, and a missing
    // folder give the same empty list and no error.
    void emptyFolders() {
        QTemporaryDir root;
        QCOMPARE(CaptureLibrary::items(root.path()).size(), 0);
        test::writeFile(root.path() + u"/.glintfold-order.json"_s, R"(["a.png"])");
        QCOMPARE(CaptureLibrary::items(root.path()).size(), 0);
        QCOMPARE(CaptureLibrary::items(root.path() + u"/missing"_s).size(), 0);
    }

    void hostileOrderFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("order"); // what the library shows of a.png, b.png, c.png
        const QStringList natural{u"a.png"_s, u"b.png"_s, u"c.png"_s};
        // JSON of the wrong type, text that is not JSON and an empty file are treated alike: as no
        // stored order, which leaves natural sorting.
        QTest::newRow("object") << QByteArray("{}") << natural;
        QTest::newRow("string") << QByteArray("\"b.png\"") << natural;
        QTest::newRow("not JSON") << QByteArray("b.png a.png") << natural;
        // 1,048,576 opening brackets and not one closed: the reader has to bear both the size and
        // the depth of nesting and still fall back to natural order.
        QTest::newRow("1 MB of junk") << QByteArray(1024 * 1024, '[') << natural;
        QTest::newRow("empty") << QByteArray() << natural;
        // One bad entry costs only its own place: the rest of the order stays.
        const QStringList kept{u"c.png"_s, u"b.png"_s, u"a.png"_s};
        // a.png is missing from the stored names in these rows, so it comes last as a new file
        // after c and b. Natural order would put it first, so a kept order cannot be mistaken for
        // a discarded one.
        QTest::newRow("a number among the names") << QByteArray(R"(["c.png", 3, "b.png"])") << kept;
        QTest::newRow("an object and null among the names")
            << QByteArray(R"([{"x":1}, "c.png", null, "b.png"])") << kept;
        // This literal is not a raw one because the bytes ff and fe must be in the content
        // themselves; in a raw literal the escapes would stay as text.
        QTest::newRow("a name of invalid UTF-8")
            << QByteArray("[\"c.png\",\"\xff\xfe.png\",\"b.png\"]") << kept;
    }

    void hostileOrderFiles() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, order);
        QTemporaryDir root;
        test::touchAll(root.path(), {u"b.png"_s, u"a.png"_s, u"c.png"_s});
        test::writeFile(root.path() + u"/.glintfold-order.json"_s, content);
        QCOMPARE(namesOf(CaptureLibrary::items(root.path())), order);
        // A damaged order file must not stand in the way of the next save. The order b, a, c
        // differs from both earlier outcomes, natural and kept, so the listing below cannot pass
        // on the old content.
        QVERIFY(CaptureLibrary::saveOrder({u"b.png"_s, u"a.png"_s, u"c.png"_s}, root.path()).ok());
        QCOMPARE(namesOf(CaptureLibrary::items(root.path())),
                 (QStringList{u"b.png"_s, u"a.png"_s, u"c.png"_s}));
    }

    // What killed writers left: capture and export temporaries that nobody holds are removed, the
    // order file, other hidden files and one still being written stay.
    void leftoversAreRemoved() {
        QTemporaryDir root;
        // Export temporaries follow another pattern than those of captures, which carry the
        // capture's name and a six-character ending, so the clean-up has to recognise both.
        const QString pdfTemporary = u".0A1B2C3D-0A1B-0A1B-0A1B-0A1B2C3D4E5F.pdf.tmp"_s;
        // .notes.backup also begins with a dot and ends in six letters, but has no picture name
        // between them. It has to stay, so the ending by itself is no ground for removal.
        for (const QString& name :
             {u".capture-0007.png.Ab12Cd"_s, u".capture-0008.jpg.x9Y8z7"_s, pdfTemporary,
              u".glintfold-order.json"_s, u".notes.backup"_s, u"capture-0001.png"_s})
            test::writeFile(root.filePath(name), "half");
        // The result holds an open descriptor that marks the file as being written. It is closed
        // after removeLeftovers has run; closed earlier, the file would look as abandoned as the
        // others.
        const auto held = FileWriting::createLockedTemporary(root.filePath(u".capture-0009.png.Qq11Ww"_s));
        QVERIFY(held);
        test::writeFile(root.filePath(u".capture-0009.png.Qq11Ww"_s), "being written");
        CaptureLibrary::removeLeftovers(root.path());
        ::close(*held);
        QCOMPARE(test::entriesOf(root.path()),
                 (QStringList{u".capture-0009.png.Qq11Ww"_s, u".glintfold-order.json"_s, u".notes.backup"_s,
                              u"capture-0001.png"_s}));
    }

    // outside.png really exists one level up, so its absence from the list shows that the path is
    // not followed, and not merely that nothing was found there. The repeated a.png must appear
    // once.
    void orderFileOutsideNamesAreIgnored() {
        QTemporaryDir root;
        const QString dir = root.path() + u"/caps"_s;
        test::touchAll(dir, {u"a.png"_s});
        test::touchAll(root.path(), {u"outside.png"_s});
        test::writeFile(dir + u"/.glintfold-order.json"_s,
                        R"(["../outside.png","/etc/hostname","a.png","a.png","..","."])");
        const QList<CaptureItem> items = CaptureLibrary::items(dir);
        QCOMPARE(namesOf(items), QStringList{u"a.png"_s});
        QCOMPARE(items.first().path, dir + u"/a.png"_s);
    }

    // Fixes the bytes on disk: a JSON array on one line without spaces or a final newline, Korean
    // as plain UTF-8, and a quote inside a name escaped. loadOrder gives back the same names
    // although none of these pictures exists, so matching with the folder is left to the listing.
    void saveOrderFormat() {
        QTemporaryDir root;
        const QStringList order{u"회의-0003.png"_s, u"capture-0001.png"_s, u"a\"b.png"_s};
        QVERIFY(CaptureLibrary::saveOrder(order, root.path()).ok());
        const QByteArray bytes = test::readFile(root.path() + u"/.glintfold-order.json"_s);
        QCOMPARE(bytes, u"[\"회의-0003.png\",\"capture-0001.png\",\"a\\\"b.png\"]"_s.toUtf8());
        QCOMPARE(CaptureLibrary::loadOrder(root.path()), order);
        // Only the order file itself is left behind: no auxiliary file.
        QCOMPARE(test::entriesOf(root.path()), QStringList{u".glintfold-order.json"_s});
    }

    // A FIFO under the order file's name reads as no order at once; it is not waited on.
    void fifoOrderFileIsIgnored() {
        QTemporaryDir root;
        test::touchAll(root.path(), {u"b.png"_s, u"a.png"_s});
        const QByteArray fifo = QFile::encodeName(root.path() + u"/.glintfold-order.json"_s);
        // Opening a FIFO for reading normally blocks until somebody opens it for writing, and
        // nobody does here. A plain blocking open would hang the test.
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QCOMPARE(CaptureLibrary::loadOrder(root.path()), QStringList());
        QCOMPARE(namesOf(CaptureLibrary::items(root.path())), (QStringList{u"a.png"_s, u"b.png"_s}));
    }

    // The order file gets the permissions the umask allows, like the captures beside it, and keeps
    // those of the file it replaces.
    void orderFilePermissions_data() {
        // mask is the umask during the save; existing is the mode of an order file put there
        // first, with -1 for none. A new file gets 0666 without the masked bits, so 022 gives 0644
        // and 077 gives 0600. In the last row the old file's 0640 wins over the 0644 that the
        // umask would give.
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("expected");
        QTest::newRow("umask 077") << 077 << -1 << 0600;
        QTest::newRow("umask 022") << 022 << -1 << 0644;
        QTest::newRow("umask 002") << 002 << -1 << 0664;
        QTest::newRow("replacing a 0640 file") << 022 << 0640 << 0640;
    }

    void orderFilePermissions() {
        QFETCH(int, mask);
        QFETCH(int, existing);
        QFETCH(int, expected);
        QTemporaryDir root;
        const QByteArray path = QFile::encodeName(root.path() + u"/.glintfold-order.json"_s);
        if (existing >= 0) {
            test::writeFile(QFile::decodeName(path), "[]");
            // The mode is set explicitly because the file was created under the umask the test run
            // happens to have, which need not lead to the mode the row asks for.
            QCOMPARE(::chmod(path.constData(), mode_t(existing)), 0);
        }
        // The umask belongs to the whole process, so it is changed just around the save and put
        // back before the first check. A failing QVERIFY returns from the slot and would otherwise
        // leave it changed for the tests that follow.
        const mode_t old = ::umask(mode_t(mask));
        const bool saved = CaptureLibrary::saveOrder({u"a.png"_s}, root.path()).ok();
        ::umask(old);
        QVERIFY(saved);
        struct stat st;
        QCOMPARE(::stat(path.constData(), &st), 0);
        // st_mode also holds the file type; 0777 keeps the permission bits alone.
        QCOMPARE(int(st.st_mode & 0777), expected);
    }

    // Temporary files of order writes that were killed are removed by the next write; other hidden
    // files are not.
    void staleTemporaryFilesAreRemoved() {
        QTemporaryDir root;
        // A temporary is named by a dot, the full name of the order file, another dot and six
        // characters. The order file's name has a dot of its own, hence two at the front. keep-me
        // has seven characters, one of them a hyphen, and so does not fit.
        test::writeFile(root.path() + u"/..glintfold-order.json.Ab12Cd"_s, "[\"half");
        test::writeFile(root.path() + u"/..glintfold-order.json.keep-me"_s, "not ours");
        test::writeFile(root.path() + u"/.hidden"_s, "mine");
        QVERIFY(CaptureLibrary::saveOrder({u"a.png"_s}, root.path()).ok());
        QCOMPARE(test::entriesOf(root.path()), (QStringList{u"..glintfold-order.json.keep-me"_s,
                                                            u".glintfold-order.json"_s, u".hidden"_s}));
    }

    // Saving into a folder that is not there has to come back as a failed result with a text to
    // show, so that a lost order does not pass unnoticed.
    void saveOrderFailureIsReported() {
        QTemporaryDir root;
        const auto saved = CaptureLibrary::saveOrder({u"a.png"_s}, root.path() + u"/missing"_s);
        QVERIFY(!saved.ok());
        QVERIFY(!saved.error().description().isEmpty());
    }

    // The side depends on the direction: dragged forward the item lands after the target, dragged
    // backward before it. Either way it takes the place the target had: A over C gives BCAD, with
    // A at index 2 where C stood, and D over B gives ADBC, with D at index 1.
    void reposition_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("over");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("forward: after the target") << u"A"_s << u"C"_s << split("BCAD");
        QTest::newRow("backward: before the target") << u"D"_s << u"B"_s << split("ADBC");
        QTest::newRow("onto itself") << u"A"_s << u"A"_s << split("ABCD");
        // A name that is not in the list, on either side of the drag, leaves the list as it was.
        QTest::newRow("dragged absent") << u"X"_s << u"B"_s << split("ABCD");
        QTest::newRow("target absent") << u"A"_s << u"X"_s << split("ABCD");
        QTest::newRow("to the end") << u"A"_s << u"D"_s << split("BCDA");
    }

    void reposition() {
        QFETCH(QString, dragged);
        QFETCH(QString, over);
        QFETCH(QStringList, expected);
        QCOMPARE(CaptureLibrary::reposition(dragged, over, split("ABCD")), expected);
    }

    // The selected items are taken out, keep their list order and go in as one block before the
    // target. B and D before A give BDAC; without a target they go to the end, ACBD.
    void move_data() {
        QTest::addColumn<QSet<QString>>("selection");
        QTest::addColumn<QString>("before"); // null: to the end
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("gathered before A") << setOf("BD") << u"A"_s << split("BDAC");
        QTest::newRow("to the end") << setOf("BD") << QString() << split("ACBD");
        // A target that is itself selected marks no place once the selection is taken out, so
        // nothing moves. The same holds for a target that is not in the list.
        QTest::newRow("target selected") << setOf("BD") << u"B"_s << split("ABCD");
        QTest::newRow("target absent") << setOf("BD") << u"X"_s << split("ABCD");
        QTest::newRow("nothing selected") << QSet<QString>() << u"A"_s << split("ABCD");
        QTest::newRow("selection not in list") << setOf("XY") << QString() << split("ABCD");
        QTest::newRow("everything to the end") << setOf("ABCD") << QString() << split("ABCD");
    }

    void move() {
        QFETCH(QSet<QString>, selection);
        QFETCH(QString, before);
        QFETCH(QStringList, expected);
        // A null QString in the table means no target. move takes an optional, so the end is asked
        // for by the absence of a name and not by a special one.
        const auto target = before.isNull() ? std::nullopt : std::optional(before);
        QCOMPARE(CaptureLibrary::move(selection, target, split("ABCD")), expected);
    }

    // A selected item trades places with the unselected neighbour in the direction of the sign.
    // For A and C moved by -1, A is at the edge and stays while C passes B, giving ACBD.
    void shift_data() {
        QTest::addColumn<QSet<QString>>("selection");
        QTest::addColumn<int>("by");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("A blocked at the front") << setOf("AC") << -1 << split("ACBD");
        // D cannot pass the edge and C cannot pass D, because both are selected. The block
        // therefore stays together and keeps its inner order.
        QTest::newRow("block at the end stays") << setOf("CD") << +1 << split("ABCD");
        QTest::newRow("block moves back") << setOf("BC") << +1 << split("ADBC");
        QTest::newRow("block moves forward") << setOf("BC") << -1 << split("BCAD");
        QTest::newRow("by zero") << setOf("BC") << 0 << split("ABCD");
        // A step of 5 moves A by one place, the same as a step of 1 would.
        QTest::newRow("only the sign counts") << setOf("A") << 5 << split("BACD");
        // A passes B while D waits at the end, so an item that is blocked does not hold back the
        // others.
        QTest::newRow("separate blocks") << setOf("AD") << +1 << split("BACD");
        QTest::newRow("empty selection") << QSet<QString>() << 1 << split("ABCD");
    }

    void shift() {
        QFETCH(QSet<QString>, selection);
        QFETCH(int, by);
        QFETCH(QStringList, expected);
        QCOMPARE(CaptureLibrary::shift(selection, by, split("ABCD")), expected);
    }
};

// Runs the slots under a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestCaptureLibrary)
#include "tst_CaptureLibrary.moc"
