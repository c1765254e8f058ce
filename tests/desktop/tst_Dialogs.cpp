/*
 * Drives the dialogs of QtDialogs and checks what the user would see and what the callbacks
 * receive. The chooser tests start a fake portal process with arguments that set its behaviour,
 * call a QtDialogs method and let the event loop run until the callback fires or one of Qt's own
 * file dialogs appears. Two tests then ask the fake over D-Bus what it was told. The portal
 * process is shared through one member, so each test has to leave the bus without it, which
 * cleanup() sees to.
 */
#include "FakePortal.h"
#include "QtDialogs.h"
#include "ViewRules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using namespace glintfold;
using namespace Qt::StringLiterals;

// The folder and PDF choices against a desktop portal's file chooser (tests/support/fake_portal.py)
// on a private session bus, and Qt's own dialogs, in Korean, where the portal cannot help.
class TestDialogs : public QObject {
    Q_OBJECT

    QProcess m_portal;

    // The process lives in m_portal so that cleanup() can end it even when the test stopped at a
    // failed check.
    void startPortal(const QStringList& arguments) { startFakePortal(m_portal, arguments); }

    // Finds the first visible file dialog among the top-level widgets, or null. Hidden ones are
    // passed over, so a dialog that is closed but not yet deleted does not count. choices() uses
    // it both to wait for Qt's dialog and to show that none opened.
    static QFileDialog* openQtDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

private Q_SLOTS:
    // Runs once before the tests; the Korean texts checked in qtTextsAreKorean() and on the
    // buttons of Qt's file dialog depend on it.
    void initTestCase() { QVERIFY(QtDialogs::installQtTranslations()); }

    // The end of the process is not enough: the bus drops the service name a little later, and a
    // following test that expects no portal could still find the old one. So this polls until the
    // name is gone. Where no portal was started, the first check passes straight through.
    void cleanup() {
        if (m_portal.state() != QProcess::NotRunning) {
            m_portal.kill();
            m_portal.waitForFinished();
        }
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            u"org.freedesktop.portal.Desktop"_s));
    }

    // "Glintfold 정보" in a box of its own: the text as plain text (a version or name is never markup),
    // closed by its one button.
    void aboutBox() {
        QtDialogs dialogs;
        dialogs.showAbout(ViewRules::aboutText(u"1.0 <b>"_s));
        const auto shownBox = []() -> QMessageBox* {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                    return b;
            return nullptr;
        };
        // The box is looked up anew on each poll, so it may appear at once or after a few turns of
        // the event loop.
        QTRY_VERIFY(shownBox());
        QMessageBox* box = shownBox();
        QCOMPARE(box->windowTitle(), u"Glintfold 정보"_s);
        // text() returns the string as it was set in either format, so the next comparison alone
        // would not show that the b tag stays literal; the format does.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), ViewRules::aboutText(u"1.0 <b>"_s));
        QCOMPARE(box->buttons().size(), qsizetype(1));
        QCOMPARE(box->buttons().first()->text(), u"닫기"_s);
        // With GLINTFOLD_SCREENSHOTS set to a folder, the box goes there, for a person to look at.
        if (const QString folder = qEnvironmentVariable("GLINTFOLD_SCREENSHOTS"); !folder.isEmpty())
            box->grab().save(folder + u"/about.png"_s);
        // The QPointer turns null only when the box is destroyed, so the last check asks for
        // deletion after the click and not merely for hiding.
        const QPointer<QMessageBox> open(box);
        box->buttons().first()->click();
        QTRY_VERIFY(!open);
    }

    // "새 폴더…": the name is asked in a dialog over the window it was asked from, centred on it and
    // tied to it (it opened half outside the library), its buttons without Qt's stock symbols.
    void newFolderNameOverItsWindow() {
        QWindow library;
        library.setGeometry(200, 150, 1040, 680);
        library.show();
        // askNewFolderName() is passed no window, yet the dialog must belong to this one. The
        // library therefore has to be active before the call.
        library.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&library));
        QtDialogs dialogs;
        // An empty name means cancelled, so it cannot also mean that no answer has come; the
        // separate flag tells the two apart.
        std::optional<QString> answered;
        bool asked = false;
        dialogs.askNewFolderName(u"2027-01-03 1130"_s, [&](std::optional<QString> name) {
            asked = true;
            answered = name;
        });
        const auto shownDialog = []() -> QInputDialog* {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QInputDialog*>(w); d && d->isVisible())
                    return d;
            return nullptr;
        };
        QTRY_VERIFY(shownDialog());
        QInputDialog* dialog = shownDialog();
        QCOMPARE(dialog->windowHandle()->transientParent(), &library);
        const QPoint off = dialog->frameGeometry().center() - library.geometry().center();
        // manhattanLength() adds the two absolute offsets: 2 across and 2 down gives 4 and passes,
        // 3 and 2 gives 5 and fails. The small allowance covers rounding, as QRect's centre is in
        // whole pixels.
        QVERIFY2(off.manhattanLength() <= 4,
                 qPrintable(u"%1, %2 from the centre"_s.arg(off.x()).arg(off.y())));
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            QVERIFY2(button->icon().isNull(), qPrintable(button->text()));
        QCOMPARE(dialog->textValue(), u"2027-01-03 1130"_s);
        // A name other than the suggested one, so that the answer is shown to come from the field
        // and not from the suggestion.
        dialog->setTextValue(u"보고서"_s);
        dialog->accept();
        QTRY_VERIFY(asked);
        QCOMPARE(answered, std::optional(u"보고서"_s));
    }

    // Qt's dialogs speak Korean: its own button and label texts come translated.
    void qtTextsAreKorean() {
        // translate() gives back the source text when it finds no translation, so any difference
        // means that one is loaded. The Korean wording itself is left open.
        QCOMPARE_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s);
        QCOMPARE_NE(QCoreApplication::translate("QFileDialog", "Look in:"), u"Look in:"_s);
        QCOMPARE_NE(QCoreApplication::translate("QFileDialog", "File &name:"), u"File &name:"_s);
    }

    // Each row gives the fake portal's arguments, which of the two choices is made, whether Qt's
    // dialog must take over, and the expected name. An empty argument list starts no portal.
    void choices_data() {
        QTest::addColumn<QStringList>("portal");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("inQt");
        QTest::addColumn<QString>("chosen"); // relative to the folder given; empty: cancelled

        const QStringList picks{u"--chooser"_s, u"pick"_s};
        QTest::newRow("folder, picked in the portal") << picks << false << false << u"picked"_s;
        QTest::newRow("pdf, named in the portal") << picks << true << false << u"모음 1.pdf"_s;
        QTest::newRow("pdf, cancelled in the portal")
            << QStringList{u"--chooser"_s, u"cancel"_s} << true << false << QString();
        // This row and the next differ only in how the portal lets the choice down: here it counts
        // as the user's cancel, there Qt's dialog has to open.
        QTest::newRow("folder, closed another way (Esc in GTK's chooser): cancelled, no second chooser")
            << QStringList{u"--chooser"_s, u"fail"_s} << false << false << QString();
        QTest::newRow("folder, the portal's call fails: Qt's dialog")
            << QStringList{u"--chooser"_s, u"error"_s} << false << true << QString();
        QTest::newRow("pdf, no file chooser: Qt's dialog")
            << QStringList{u"--chooser"_s, u"none"_s} << true << true << QString();
        QTest::newRow("folder, a chooser too old for folders: Qt's dialog")
            << QStringList{u"--chooser"_s, u"pick"_s, u"--chooser-version"_s, u"2"_s} << false << true
            << QString();
        // Same arguments as the row above with only the pdf column changed: the old version rules
        // out choosing folders, not saving.
        QTest::newRow("pdf, the same old chooser saves")
            << QStringList{u"--chooser"_s, u"pick"_s, u"--chooser-version"_s, u"2"_s} << true << false
            << u"모음 1.pdf"_s;
        QTest::newRow("folder, no portal at all: Qt's dialog") << QStringList() << false << true << QString();
    }

    // Makes one choice and follows one of two paths: with inQt set, Qt's dialog must appear and is
    // rejected by the test; otherwise the portal's answer must arrive with no Qt dialog open.
    void choices() {
        QFETCH(QStringList, portal);
        QFETCH(bool, pdf);
        QFETCH(bool, inQt);
        QFETCH(QString, chosen);
        if (!portal.isEmpty())
            startPortal(portal);

        const QString folder = u"/home/user/사진/Glintfold"_s;
        QtDialogs dialogs;
        // The outer optional is empty until the callback runs; the inner one is empty when the
        // choice was cancelled. Assigning an empty path still fills the outer one, so a cancel
        // ends the wait.
        std::optional<std::optional<QString>> answer;
        const auto take = [&answer](std::optional<QString> path) { answer = path; };
        if (pdf)
            dialogs.choosePdfDestination(folder, u"모음 1.pdf"_s, take);
        else
            dialogs.chooseFolder(folder, take);

        if (inQt) {
            QTRY_VERIFY(openQtDialog());
            QFileDialog* dialog = openQtDialog();
            // The callback must hold back while the fallback dialog is open; an answer here would
            // mean that the portal's failure was reported as a cancel.
            QVERIFY(!answer);
            // Its buttons in Korean, ours and Qt's own.
            const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
            QVERIFY(std::any_of(buttons.begin(), buttons.end(),
                                [](QPushButton* b) { return b->text().contains(u"취소"_s); }));
            dialog->reject();
            QTRY_VERIFY(answer);
            QCOMPARE(*answer, std::nullopt);
            return;
        }
        QTRY_VERIFY(answer);
        // Catches a second chooser opened after the portal has already answered, above all after a
        // cancel.
        QVERIFY(!openQtDialog());
        // In the first row, "picked" is expected back as /home/user/사진/Glintfold/picked.
        if (chosen.isEmpty())
            QCOMPARE(*answer, std::nullopt);
        else
            QCOMPARE(*answer, std::optional(folder + u'/' + chosen));
    }

    // What the chooser is told: where to start (bytes ending in NUL), the name, the PDF filter.
    void saveOptions() {
        startPortal({u"--chooser"_s, u"pick"_s});
        QtDialogs dialogs;
        bool answered = false;
        dialogs.choosePdfDestination(u"/tmp/캡처"_s, u"모음.pdf"_s,
                                     [&](std::optional<QString>) { answered = true; });
        // Once the callback has run, the portal has received its options, so they can be asked
        // for.
        QTRY_VERIFY(answered);
        QDBusMessage ask = QDBusMessage::createMethodCall(u"org.freedesktop.portal.Desktop"_s,
                                                          u"/org/freedesktop/portal/desktop"_s,
                                                          u"io.glintfold.FakePortal"_s, u"ChooserOptions"_s);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(ask);
        // Checked first, because an error reply would otherwise show up below only as missing
        // options.
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const QVariantMap options = qdbus_cast<QVariantMap>(reply.arguments().value(0));
        QCOMPARE(options.value(u"current_name"_s).toString(), u"모음.pdf"_s);
        // The length is explicit: 5 bytes for "/tmp/" and 3 for each of the two syllables make 11.
        // The NUL is appended as a twelfth byte, and the comparison counts it.
        QCOMPARE(options.value(u"current_folder"_s).toByteArray(),
                 QByteArray("/tmp/\xEC\xBA\xA1\xEC\xB2\x98", 11) + '\0');
        QVERIFY(options.contains(u"filters"_s));
        QCOMPARE(options.value(u"modal"_s).toBool(), true);
    }

    // The chooser belongs to the window it was opened from: "x11:" and its id in hex on X11.
    void parentWindow_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("window");
        QTest::addColumn<QString>("handle");
        QTest::newRow("X11") << u"xcb"_s << true << u"x11:%1"_s;
        QTest::newRow("X11, no window of ours has the focus") << u"xcb"_s << false << QString();
        QTest::newRow("Wayland") << u"wayland"_s << true << QString();
    }

    // The platform name is an argument, so the X11 and Wayland rows run on whatever platform the
    // test uses.
    void parentWindow() {
        QFETCH(QString, platform);
        QFETCH(bool, window);
        QFETCH(QString, handle);
        QWindow shown;
        // The window id is known only at run time, so the row holds a pattern: an id of 26 would
        // give "x11:1a". Rows without %1 are compared as they stand.
        const QString expected =
            handle.contains(u"%1"_s) ? handle.arg(QString::number(shown.winId(), 16)) : handle;
        QCOMPARE(QtDialogs::portalParentWindow(platform, window ? &shown : nullptr), expected);
    }

    // What the portal is told of the window: the one with the focus (none here, offscreen).
    void parentWindowReachesThePortal() {
        startPortal({u"--chooser"_s, u"pick"_s});
        QtDialogs dialogs;
        bool answered = false;
        dialogs.chooseFolder(u"/tmp"_s, [&](std::optional<QString>) { answered = true; });
        QTRY_VERIFY(answered);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            u"org.freedesktop.portal.Desktop"_s, u"/org/freedesktop/portal/desktop"_s,
            u"io.glintfold.FakePortal"_s, u"ChooserParent"_s));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // The expected value comes from the function tested in parentWindow(), so this checks only
        // that its result is passed on, whatever the platform or focus.
        QCOMPARE(
            reply.arguments().value(0).toString(),
            QtDialogs::portalParentWindow(QGuiApplication::platformName(), QGuiApplication::focusWindow()));
    }

    // A name typed without a suffix is saved as a PDF all the same.
    void typedNameGetsPdfSuffix() {
        startPortal({u"--chooser"_s, u"pick"_s});
        QtDialogs dialogs;
        std::optional<std::optional<QString>> answer;
        // The bare name goes in as the suggestion, and the fake portal accepts it; the answer must
        // carry the suffix.
        dialogs.choosePdfDestination(u"/tmp"_s, u"보고서"_s,
                                     [&](std::optional<QString> path) { answer = path; });
        QTRY_VERIFY(answer);
        QCOMPARE(*answer, std::optional(u"/tmp/보고서.pdf"_s));
    }
};

// The dialogs are widgets and need the QApplication that this main creates.
QTEST_MAIN(TestDialogs)
#include "tst_Dialogs.moc"
