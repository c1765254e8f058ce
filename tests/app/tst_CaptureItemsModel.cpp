/*
 * Checks that the list model behind the capture views turns one list into another by small row
 * changes and never by a reset. Captures are written as single letters, so a list reads as a
 * string such as ABCD, and each test compares the rows, the badges and the signals with the
 * strings it expects. The model keeps the whole list and, under a filter, shows a part of it;
 * badges count places in the whole list. A QAbstractItemModelTester listens in every test and
 * fails it when the row signals and the rows disagree. Spies are attached after the set-up, so
 * they count just the change under test.
 */
#include "CaptureItemsModel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// Makes one capture per letter: "AB" in "/one" becomes /one/A and /one/B, and an empty string an
// empty list. The id the model reports for each is the letter, so lists from different folders can
// share ids.
QList<CaptureItem> itemsOf(const char* ids, const QString& folder = u"/f"_s) {
    QList<CaptureItem> items;
    for (const char* c = ids; *c; ++c)
        items.append(CaptureItem{folder + u'/' + QLatin1Char(*c)});
    return items;
}

// Reads the ids row by row through data(), as a view does, so that the tests can hold them against
// ids(), which the model answers by another way.
QString idsIn(const CaptureItemsModel& model) {
    QString s;
    for (int row = 0; row < model.rowCount(); ++row)
        s += model.data(model.index(row), CaptureItemsModel::IdRole).toString();
    return s;
}

} // namespace

class TestCaptureItemsModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected number of moves is the fewest possible: the length of the list less its longest
    // run of captures, not necessarily adjacent, that already stand in the right order.
    void transitions_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("onlyMoves"); // a reorder: moves, no insert or remove
        QTest::addColumn<int>("moves");      // for a reorder: exactly this many
        QTest::newRow("fill") << u""_s << u"ABCD"_s << false << 0;
        QTest::newRow("empty") << u"ABCD"_s << u""_s << false << 0;
        QTest::newRow("append") << u"ABC"_s << u"ABCD"_s << false << 0;
        QTest::newRow("remove middle") << u"ABCD"_s << u"AD"_s << false << 0;
        QTest::newRow("drag forward") << u"ABCD"_s << u"BCAD"_s << true << 1;
        QTest::newRow("drag backward") << u"ABCD"_s << u"ADBC"_s << true << 1;
        // A, B and D keep their order and stay put, so only C and E move: 5 - 3 = 2.
        QTest::newRow("block to the front") << u"ABCDE"_s << u"CEABD"_s << true << 2;
        // Any two captures are in the wrong order here, so one can stay and the other five move.
        QTest::newRow("reverse") << u"ABCDEF"_s << u"FEDCBA"_s << true << 5;
        // C and D leave, X and Y arrive, and A, B and E change order, all in one call. The number
        // of moves is not checked for such a mixture.
        QTest::newRow("mixed") << u"ABCDE"_s << u"EXBYA"_s << false << 0;
        QTest::newRow("same") << u"ABC"_s << u"ABC"_s << true << 0;
        QTest::newRow("first to last") << u"ABCDE"_s << u"BCDEA"_s << true << 1;
        QTest::newRow("last to first") << u"ABCDE"_s << u"EABCD"_s << true << 1;
        QTest::newRow("neighbours swap") << u"ABCDE"_s << u"ABDCE"_s << true << 1;
        QTest::newRow("two apart swap") << u"ABCDE"_s << u"ADCBE"_s << true << 2;
    }

    void transitions() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, onlyMoves);
        QFETCH(int, moves);
        CaptureItemsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The temporary byte array lives until the end of the whole statement, so the pointer
        // stays good while itemsOf reads it.
        model.setItems(itemsOf(from.toLatin1().constData()));
        QCOMPARE(model.ids().join(QString()), from); // asked once before the change: made anew after it
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        model.setItems(itemsOf(to.toLatin1().constData()));
        QCOMPARE(idsIn(model), to);
        QCOMPARE(model.ids().join(QString()), to);
        // A reset would make a view throw away its delegates and its place in the list, so even
        // filling and emptying must go by row signals.
        QCOMPARE(resets.count(), 0);
        if (onlyMoves) {
            QCOMPARE(inserts.count() + removes.count(), 0);
            QCOMPARE(moved.count(), moves);
        }
        // With no filter, the badge is the row plus one. Moves shift the captures between the old
        // and the new place, so their badges have to follow.
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.data(model.index(row), CaptureItemsModel::NumberRole).toInt(), row + 1);
    }

    // A capture appended as it is written: shown at the end unless the search hides it, numbered by
    // its place in the whole list, and never twice.
    void append_data() {
        // A dash stands for no filter because an empty string already means a filter that finds
        // nothing.
        QTest::addColumn<QString>("found"); // "-" for no filter
        QTest::addColumn<QString>("added");
        QTest::addColumn<bool>("appended");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("numbers");
        QTest::newRow("no filter") << u"-"_s << u"D"_s << true << u"ABCD"_s << u"1 2 3 4"_s;
        // The capture joins the whole list, so append() returns true and listChanged is sent,
        // although no row appears.
        QTest::newRow("hidden by the search") << u"B"_s << u"D"_s << true << u"B"_s << u"2"_s;
        // The filter names D before D exists. At first B alone is shown; the appended D passes and
        // gets badge 4, its place in ABCD, although it is the second row.
        QTest::newRow("let through by the search") << u"BD"_s << u"D"_s << true << u"BD"_s << u"2 4"_s;
        // An id held already is turned down: append() returns false, nothing is signalled and the
        // rows stay as they were.
        QTest::newRow("held already") << u"-"_s << u"B"_s << false << u"ABC"_s << u"1 2 3"_s;
    }

    void append() {
        QFETCH(QString, found);
        QFETCH(QString, added);
        QFETCH(bool, appended);
        QFETCH(QString, shown);
        QFETCH(QString, numbers);
        CaptureItemsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(itemsOf("ABC"));
        if (found != u"-"_s) {
            QSet<QString> ids;
            for (const QChar c : found)
                ids.insert(c);
            model.setFilter(ids);
        }
        (void)model.ids(); // made before: kept right after
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy listChanged(&model, &CaptureItemsModel::listChanged);
        QCOMPARE(model.append(itemsOf(added.toLatin1().constData()).first()), appended);
        // listChanged tells of the whole list, so it is sent once for an accepted capture, shown
        // or hidden.
        QCOMPARE(listChanged.count(), appended ? 1 : 0);
        QCOMPARE(idsIn(model), shown);
        QCOMPARE(model.ids().join(QString()), shown);
        QStringList badges;
        for (int row = 0; row < model.rowCount(); ++row)
            badges.append(model.data(model.index(row), CaptureItemsModel::NumberRole).toString());
        QCOMPARE(badges.join(u' '), numbers);
        QVERIFY(model.holds(added));
        QCOMPARE(model.allItems(), itemsOf(appended ? "ABCD" : "ABC"));
        QCOMPARE(resets.count(), 0);
        // Equal pointers mean that both lists share one buffer. Appending to one of them apart
        // from the other would separate them.
        if (found == u"-"_s)
            QCOMPARE(model.shownItems().constData(), model.allItems().constData());
        // A list set afterwards compares with what was appended.
        QVERIFY(!model.setItems(itemsOf(appended ? "ABCD" : "ABC")));
    }

    // Folders A and B both hold capture-0001…: after a switch, the rows keep their ids, and what a
    // view shows of each (its path, url and stamp) is told again, for every row.
    void pathsFollowTheFolder() {
        // The ids stay A and B, so comparing ids alone would find nothing to do, and the views
        // would go on showing the pictures of the old folder.
        CaptureItemsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(itemsOf("AB", u"/one"_s));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setItems(itemsOf("AB", u"/two"_s));
        // One signal spans both rows, from row 0 to row 1.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 1);
        // The third argument of dataChanged lists the roles. By Qt's convention an empty list
        // means all roles, but here each of the three has to be named.
        const auto roles = changed.first().at(2).value<QList<int>>();
        for (const int role : {int(CaptureItemsModel::PathRole), int(CaptureItemsModel::UrlRole),
                               int(CaptureItemsModel::StampRole)})
            QVERIFY2(roles.contains(role), qPrintable(u"role %1 not told"_s.arg(role)));
        QCOMPARE(model.data(model.index(0), CaptureItemsModel::PathRole).toString(), u"/two/A"_s);
        QCOMPARE(model.data(model.index(0), CaptureItemsModel::UrlRole).toUrl(),
                 QUrl::fromLocalFile(u"/two/A"_s));
    }

    // A file replaced under the same name is another file: its stamp differs, and refreshStamps tells
    // every row's stamp again without changing the rows.
    void stampsTellAReplacedFile() {
        // The stamp depends on the file itself, so this test needs real files where the others use
        // made-up paths.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"A"_s);
        QFile first(path);
        QVERIFY(first.open(QIODevice::WriteOnly));
        first.write("first");
        first.close();
        CaptureItemsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems({CaptureItem{path}});
        const QString before = model.data(model.index(0), CaptureItemsModel::StampRole).toString();
        QVERIFY(!before.isEmpty());
        QCOMPARE(model.data(model.index(0), CaptureItemsModel::StampRole).toString(), before); // steady
        const QString other = dir.filePath(u"new"_s);
        QFile second(other);
        QVERIFY(second.open(QIODevice::WriteOnly));
        // Both texts are five bytes long, so a stamp made of size and whole seconds could miss the
        // exchange.
        second.write("other"); // the same size, and maybe the same second
        second.close();
        // The C function replaces an existing target in one step; QFile::rename would refuse
        // because the path is taken.
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
        // The new stamp is there before refreshStamps() is called: data() must not answer with the
        // stamp it gave earlier. The call below is what tells the views to ask again.
        QVERIFY(model.data(model.index(0), CaptureItemsModel::StampRole).toString() != before);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        model.refreshStamps();
        QCOMPARE(changed.count(), 1);
        // The stamp is the sole role named, so a view need not read anything else of the row
        // again.
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{CaptureItemsModel::StampRole});
        QCOMPARE(moved.count(), 0);
    }

    // The search's filter over the one list: the rows become what it lets through, by removes and
    // inserts, while the whole list stays; a new list under a filter shows only its found captures.
    void filter_data() {
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("found"); // "-" for no filter
        QTest::addColumn<QString>("then");  // the list after a change under the filter
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("numbers"); // the badges of the rows shown: places in the whole list
        QTest::newRow("some found") << u"ABCDE"_s << u"BD"_s << u"ABCDE"_s << u"BD"_s << u"2 4"_s;
        // A filter that finds nothing hides every row, unlike no filter, which shows them all.
        QTest::newRow("none found") << u"ABC"_s << u""_s << u"ABC"_s << u""_s << u""_s;
        // Two effects at once: the row of A goes, and C, third in ABCD, becomes second in BCD.
        QTest::newRow("found one trashed") << u"ABCD"_s << u"AC"_s << u"BCD"_s << u"C"_s << u"2"_s;
        // The rows shown do not change at all, yet the badge of C falls from 3 to 2. No insert,
        // remove or move would tell a view, so dataChanged has to.
        QTest::newRow("a hidden one trashed before a found one")
            << u"ABCD"_s << u"C"_s << u"BCD"_s << u"C"_s << u"2"_s;
        // The rows follow the new order of the whole list: D is first and A fourth in DCBA, which
        // gives DA with badges 1 and 4.
        QTest::newRow("reordered beneath") << u"ABCD"_s << u"AD"_s << u"DCBA"_s << u"DA"_s << u"1 4"_s;
        QTest::newRow("a new capture not found") << u"AB"_s << u"B"_s << u"ABC"_s << u"B"_s << u"2"_s;
        QTest::newRow("no filter") << u"ABC"_s << u"-"_s << u"ABCD"_s << u"ABCD"_s << u"1 2 3 4"_s;
    }

    void filter() {
        QFETCH(QString, all);
        QFETCH(QString, found);
        QFETCH(QString, then);
        QFETCH(QString, shown);
        QFETCH(QString, numbers);
        CaptureItemsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(itemsOf(all.toLatin1().constData()));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // Each letter becomes one id of the filter. The expected rows can be compared with the
        // same string because the letters are given in list order.
        if (found != u"-"_s) {
            QSet<QString> ids;
            for (const QChar c : found)
                ids.insert(c);
            model.setFilter(ids);
            QCOMPARE(idsIn(model), found);
        }
        const auto numbersIn = [&model] {
            QStringList numbers;
            for (int row = 0; row < model.rowCount(); ++row)
                numbers.append(model.data(model.index(row), CaptureItemsModel::NumberRole).toString());
            return numbers.join(u' ');
        };
        QHash<QString, QString> before; // the badge each capture showed before the change
        for (int row = 0; row < model.rowCount(); ++row)
            before.insert(model.data(model.index(row), CaptureItemsModel::IdRole).toString(),
                          model.data(model.index(row), CaptureItemsModel::NumberRole).toString());
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setItems(itemsOf(then.toLatin1().constData()));
        QCOMPARE(idsIn(model), shown);
        QCOMPARE(numbersIn(), numbers);
        // A badge that now reads otherwise was announced to the view.
        bool renumbered = false;
        // Only captures shown both before and after count. A row that was just inserted is read by
        // the view anyway, so its badge needs no announcement.
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString id = model.data(model.index(row), CaptureItemsModel::IdRole).toString();
            renumbered |=
                before.contains(id) &&
                before[id] != model.data(model.index(row), CaptureItemsModel::NumberRole).toString();
        }
        // The spy is itself a list with one entry per signal, each holding that signal's
        // arguments; one entry naming the badge role is enough.
        if (renumbered)
            QVERIFY(std::ranges::any_of(changed, [](const QList<QVariant>& signal) {
                return signal.value(2).value<QList<int>>().contains(CaptureItemsModel::NumberRole);
            }));
        QCOMPARE(model.ids().join(QString()), shown);
        QCOMPARE(model.allItems(), itemsOf(then.toLatin1().constData()));
        // Lifting the filter has to bring the hidden captures back between the ones shown, in the
        // order of the current list, and again without a reset.
        model.setFilter(std::nullopt);
        QCOMPARE(idsIn(model), then);
        QCOMPARE(resets.count(), 0);
        // Without a filter the rows are the list itself, not a copy of it.
        QCOMPARE(model.shownItems().constData(), model.allItems().constData());
    }

    void selectionAndDragging() {
        CaptureItemsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(itemsOf("ABCD"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Each call replaces the whole selection. From none to B and C, rows 1 and 2 flip, one
        // signal each.
        model.setSelection({u"B"_s, u"C"_s});
        QCOMPARE(changed.count(), 2); // only the rows that flipped
        QVERIFY(model.data(model.index(1), CaptureItemsModel::SelectedRole).toBool());
        QVERIFY(!model.data(model.index(0), CaptureItemsModel::SelectedRole).toBool());
        changed.clear();
        // C stays selected and B is dropped, so one row flips and one signal is sent.
        model.setSelection({u"C"_s});
        QCOMPARE(changed.count(), 1);
        model.setDraggingID(u"D"_s);
        QVERIFY(model.data(model.index(3), CaptureItemsModel::DraggingRole).toBool());
        // An empty id ends the drag, and the row marked before has to lose its mark.
        model.setDraggingID({});
        QVERIFY(!model.data(model.index(3), CaptureItemsModel::DraggingRole).toBool());
        // QML delegates reach a role by its name, so renaming it would break them without a
        // compile error.
        QCOMPARE(model.roleNames().value(CaptureItemsModel::IdRole), QByteArray("id"));
    }
};

// No test here opens a window, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestCaptureItemsModel)
#include "tst_CaptureItemsModel.moc"
