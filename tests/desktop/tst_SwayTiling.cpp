/*
 * Checks which window titles SwayTiling reports as tiled for a process id. One case hands it a
 * parsed sample tree, so no compositor has to run. The other goes through the overload that asks
 * sway itself, with the socket first unreachable and then not set at all.
 */
#include "SwayTiling.h"

#include <QJsonDocument>
#include <QTest>

using namespace glintfold::wayland;
using namespace Qt::StringLiterals;

namespace {

// A tree as sway's GET_TREE gives it, cut to what matters: an output with a workspace holding two
// tiled windows in a split, a floating one, and the scratchpad with a hidden one.
const char tree[] = R"({
  "type": "root", "name": "root", "nodes": [
    {"type": "output", "name": "__i3", "nodes": [
      {"type": "workspace", "name": "__i3_scratch", "nodes": [],
       "floating_nodes": [{"type": "floating_con", "name": "Hidden", "pid": 42, "nodes": []}]}]},
    {"type": "output", "name": "HEADLESS-1", "nodes": [
      {"type": "workspace", "name": "1", "nodes": [
        {"type": "con", "name": null, "nodes": [
          {"type": "con", "name": "Glintfold", "pid": 42, "nodes": []},
          {"type": "con", "name": "Neighbour", "pid": 7, "nodes": []}]},
        {"type": "con", "name": "Glintfold 설정", "pid": 42, "nodes": []}],
       "floating_nodes": [{"type": "floating_con", "name": "Floating", "pid": 42, "nodes": []}]}]}]
})";

} // namespace

class TestSwayTiling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In the sample, process 42 owns four windows, but the floating one and the one in the
    // scratchpad must be left out. That leaves two, one of them a level deeper inside a split.
    void tiledTitles_data() {
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("ours: tiled ones only, also nested in a split")
            << qint64(42) << QStringList{u"Glintfold"_s, u"Glintfold 설정"_s};
        QTest::newRow("another program's") << qint64(7) << QStringList{u"Neighbour"_s};
        QTest::newRow("a process with no window") << qint64(99) << QStringList();
    }

    void tiledTitles() {
        QFETCH(qint64, pid);
        QFETCH(QStringList, titles);
        const QJsonObject root = QJsonDocument::fromJson(tree).object();
        // Broken JSON would parse to an empty object, and the row that expects no titles would
        // then pass without testing anything.
        QVERIFY(!root.isEmpty());
        // The order of the titles is not part of the result, so both sides are sorted before they
        // are compared.
        QStringList got = SwayTiling::tiledTitles(root, pid).values();
        got.sort();
        titles.sort();
        QCOMPARE(got, titles);
    }

    void noSwayNoAnswer() {
        // With the variable set but no socket behind it, the query must come back empty and not
        // fail or hang.
        qputenv("SWAYSOCK", "/nonexistent/sway-ipc.sock");
        QVERIFY(SwayTiling::tiledTitles(QCoreApplication::applicationPid()).isEmpty());
        // Without the variable there is no sway to speak of, so available() must say no and the
        // query must still return an empty set.
        qunsetenv("SWAYSOCK");
        QVERIFY(!SwayTiling::available());
        QVERIFY(SwayTiling::tiledTitles(QCoreApplication::applicationPid()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSwayTiling)
#include "tst_SwayTiling.moc"
