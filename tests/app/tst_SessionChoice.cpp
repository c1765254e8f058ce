/*
 * Checks the choice between a Wayland and an X11 session as a pure function of the command line, a
 * forced name and which displays are reachable. One table feeds one test, which compares the
 * chosen session, the arguments left over and whether an error was given. The inputs are plain
 * values, so no display server is needed to run it.
 */
#include "SessionChoice.h"

#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;
using SessionChoice::Session;

// addColumn() and QFETCH pass the value through Qt's meta-type system, which needs this
// declaration. It has to stand at global scope and before the first use of the type in a column.
Q_DECLARE_METATYPE(std::optional<glintfold::SessionChoice::Session>)

class TestSessionChoice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choose_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("forced");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<bool>("x11");
        QTest::addColumn<std::optional<Session>>("expected");
        QTest::addColumn<QStringList>("left"); // the arguments after the switches are taken out
        // The type is spelled out because a cell must match its column's type exactly; a bare
        // std::nullopt would not.
        const std::optional<Session> none;
        // With both displays reachable and nothing forced, Wayland comes first.
        QTest::newRow("Wayland session")
            << QStringList() << u""_s << true << true << std::optional(Session::wayland) << QStringList();
        QTest::newRow("X11 session") << QStringList() << u""_s << false << true << std::optional(Session::x11)
                                     << QStringList();
        QTest::newRow("no display") << QStringList() << u""_s << false << false << none << QStringList();
        // Only the switch that was understood is removed; the other argument stays for later
        // parsing.
        QTest::newRow("--x11 under Wayland (XWayland)")
            << QStringList{u"--x11"_s, u"--show-library"_s} << u""_s << true << true
            << std::optional(Session::x11) << QStringList{u"--show-library"_s};
        // A forced session is never swapped for another: X11 is reachable here, yet the result is
        // none.
        QTest::newRow("--wayland without a compositor")
            << QStringList{u"--wayland"_s} << u""_s << false << true << none << QStringList();
        QTest::newRow("GLINTFOLD_SESSION=x11")
            << QStringList() << u"x11"_s << true << true << std::optional(Session::x11) << QStringList();
        QTest::newRow("GLINTFOLD_SESSION=wayland, no compositor")
            << QStringList() << u"wayland"_s << false << true << none << QStringList();
        QTest::newRow("the switch wins over the variable")
            << QStringList{u"--wayland"_s} << u"x11"_s << true << true << std::optional(Session::wayland)
            << QStringList();
        // An unknown name is an error even though both displays are reachable; it does not fall
        // back to detection.
        QTest::newRow("an unknown GLINTFOLD_SESSION")
            << QStringList() << u"mir"_s << true << true << none << QStringList();
    }

    void choose() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, forced);
        QFETCH(bool, wayland);
        QFETCH(bool, x11);
        QFETCH(std::optional<Session>, expected);
        QFETCH(QStringList, left);
        QString error;
        // The arguments are edited in place, which is why they are compared again below. The
        // braces fill forced, wayland and x11 in that order, and the two neighbouring bools could
        // be swapped unnoticed by the compiler.
        const auto session = SessionChoice::choose(arguments, {forced, wayland, x11}, &error);
        QCOMPARE(session, expected);
        QCOMPARE(arguments, left);
        QCOMPARE(error.isEmpty(), expected.has_value()); // a reason exactly when there is no session
    }
};

QTEST_GUILESS_MAIN(TestSessionChoice)
#include "tst_SessionChoice.moc"
