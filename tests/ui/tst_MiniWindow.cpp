#include "WindowFixture.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Glintfold_UiPlugin)

using namespace glintfold;
using namespace glintfold::test;
using namespace Qt::StringLiterals;

// The mini window: the latest capture and the buttons beside it.
class TestMiniWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void miniView() {
        Views v;
        v.windows->showMini();
        QQuickWindow* w = v.windows->miniWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(textOf(one(w, u"miniCount"_s)), u"0장"_s);
        QVERIFY(!shown(one(w, u"latestThumbnail"_s))); // the viewfinder instead
        test::touchAll(v.dir.path(), {u"capture-0001.png"_s, u"capture-0002.png"_s});
        v.model->reload();
        QCOMPARE(textOf(one(w, u"miniCount"_s)), u"2장"_s);
        QCOMPARE(one(w, u"latestThumbnail"_s)->property("path").toString(),
                 v.dir.filePath(u"capture-0002.png"_s));
        v.model->setSelection({u"capture-0001.png"_s});
        v.model->moveSelection(false); // the older one now ends the order
        QCOMPARE(one(w, u"latestThumbnail"_s)->property("path").toString(),
                 v.dir.filePath(u"capture-0001.png"_s));
        QCOMPARE(one(w, u"miniCapture"_s)->property("help").toString(), u"지금 캡처 (F1)"_s);
        saveLook(w, u"mini"_s);

        // The context menu and the tooltips are windows of their own, not cut to the 60-point strip.
        QTest::mouseClick(w, Qt::RightButton, {}, QPoint(200, 30));
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(menu->objectName(), u"miniMenu"_s);
        QStringList entries;
        for (const QAction* a : menu->actions())
            entries.append(a->isSeparator() ? u"—"_s : a->text());
        QCOMPARE(entries, (QStringList{u"보관함 펼치기"_s, u"—"_s, u"Glintfold 종료"_s}));
        QVERIFY(menu->isWindow());
        // Drawn as the windows' menus are: their entries' padding and the accent under the pointer.
        menu->setActiveAction(menu->actions().constFirst());
        const QImage drawn = menu->grab().toImage();
        const QRect first = menu->actionGeometry(menu->actions().constFirst());
        QVERIFY2(first.height() >= 24, qPrintable(QString::number(first.height())));
        QCOMPARE(drawn.pixelColor(first.center().x() + first.width() / 3, first.center().y()).name(),
                 accentColor().name());
        menu->close();
        QQuickItem* quit = one(w, u"miniQuit"_s);
        QTest::mouseMove(w, centre(quit));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), u"Glintfold 종료"_s);
        QTest::mouseMove(w, QPoint(150, 5));
        QTRY_VERIFY(!QToolTip::isVisible());
        click(w, one(w, u"miniExpand"_s));
        QVERIFY(!w->isVisible());
        QVERIFY(v.windows->libraryWindow()->isVisible());
    }

    // Shown, the strip leaves the keyboard where it was; given the focus (clicked, or switched to
    // with the window manager's keys), its buttons take the keyboard: Tab reaches them, Space
    // presses them.
    void miniTakesTheKeyboardWhenGiven() {
        Views v;
        v.windows->showMini();
        QQuickWindow* w = v.windows->miniWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(!(w->flags() & Qt::WindowDoesNotAcceptFocus));
        QVERIFY(w->property("_q_showWithoutActivating").toBool());
        w->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), static_cast<QWindow*>(w));
        QTest::keyClick(w, Qt::Key_Tab);
        QTRY_COMPARE(w->activeFocusItem(), one(w, u"miniCapture"_s));
        QTest::keyClick(w, Qt::Key_Space);
        QTRY_COMPARE(v.capturer.targets().size(), 1);
        QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(w->activeFocusItem(), one(w, u"miniExpand"_s));
    }

    // A longer hotkey on the capture button widens the strip instead of pushing the quit button out.
    void miniKeepsEveryButton_data() {
        QTest::addColumn<int>("modifiers"); // HotkeyModifiers' bits
        QTest::newRow("F1") << 0;
        QTest::newRow("two modifiers") << int(HotkeyModifiers::super | HotkeyModifiers::shift);
        QTest::newRow("all four modifiers") << int(HotkeyModifiers::super | HotkeyModifiers::alt |
                                                   HotkeyModifiers::control | HotkeyModifiers::shift);
    }

    void miniKeepsEveryButton() {
        QFETCH(int, modifiers);
        Views v;
        v.model->edit([&](AppSettings& s) { s.hotkey = Hotkey{Hotkey::f1, HotkeyModifiers(modifiers)}; });
        v.windows->showMini();
        QQuickWindow* w = v.windows->miniWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const auto rightOf = [w](QQuickItem* item) {
            return item->mapToScene(QPointF(item->width(), 0)).x();
        };
        const auto leftOf = [w](QQuickItem* item) { return item->mapToScene(QPointF(0, 0)).x(); };
        QQuickItem* capture = one(w, u"miniCapture"_s);
        QQuickItem* expand = one(w, u"miniExpand"_s);
        QQuickItem* quit = one(w, u"miniQuit"_s);
        QTRY_VERIFY2(rightOf(quit) <= w->width() - 10 + 0.5,
                     qPrintable(u"quit ends at %1 of %2"_s.arg(rightOf(quit)).arg(w->width())));
        QVERIFY(rightOf(capture) <= leftOf(expand));
        QVERIFY(rightOf(expand) <= leftOf(quit));
        if (modifiers == 0)
            QCOMPARE(w->width(), 378);
        else
            QVERIFY(w->width() >= 378);
    }
};

QTEST_MAIN(TestMiniWindow)
#include "tst_MiniWindow.moc"
