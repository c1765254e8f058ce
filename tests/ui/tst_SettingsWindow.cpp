#include "WindowFixture.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Glintfold_UiPlugin)

using namespace glintfold;
using namespace glintfold::test;
using namespace Qt::StringLiterals;

// The settings window: the hotkey recorders, the name field, the rows and switches.
class TestSettingsWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hotkeyRecorder_data() {
        QTest::addColumn<QList<QKeyCombination>>("presses");
        QTest::addColumn<QString>("hint"); // while still recording; empty: it stopped
        QTest::addColumn<QString>("hotkey");
        QTest::newRow("A alone refused, then option A stored")
            << QList<QKeyCombination>{Qt::Key_A, Qt::AltModifier | Qt::Key_A} << QString() << u"Alt+A"_s;
        QTest::newRow("A alone refused")
            << QList<QKeyCombination>{Qt::Key_A} << HotkeyRecorder::invalidText << u"F1"_s;
        QTest::newRow("the other hotkey's combination")
            << QList<QKeyCombination>{Qt::Key_F2} << HotkeyRecorder::clashText << u"F1"_s;
        QTest::newRow("Escape alone cancels")
            << QList<QKeyCombination>{Qt::Key_Escape} << QString() << u"F1"_s;
        QTest::newRow("command Escape is stored")
            << QList<QKeyCombination>{Qt::MetaModifier | Qt::Key_Escape} << QString() << u"Super+Esc"_s;
        QTest::newRow("window shortcuts are recorded, not run")
            << QList<QKeyCombination>{Qt::ControlModifier | Qt::Key_W} << QString() << u"Ctrl+W"_s;
    }

    void hotkeyRecorder() {
        QFETCH(QList<QKeyCombination>, presses);
        QFETCH(QString, hint);
        QFETCH(QString, hotkey);
        Views v;
        QQuickWindow* w = activeSettings(v);
        QCOMPARE(QGuiApplication::focusWindow(), static_cast<QWindow*>(w));
        QQuickItem* recorder = one(w, u"captureRecorder"_s);
        QList<QQuickItem*> parts;
        collect(recorder, u"recorderButton"_s, parts);
        QQuickItem* button = parts.value(0);
        QCOMPARE(textOf(button), u"F1"_s);
        click(w, button);
        QVERIFY(v.views->settings()->captureRecorder()->recording());
        QVERIFY(v.desktop.hotkeys.registered.empty()); // both let go while recording
        QCOMPARE(textOf(button), u"키를 누르세요…"_s);
        if (presses.size() == 1 && presses[0] == QKeyCombination(Qt::Key_A)) {
            QTest::keyClick(w, Qt::Key_A);
            saveLook(w, u"settings-recording-refused"_s);
            presses.clear();
        }
        for (const QKeyCombination& press : presses)
            QTest::keyClick(w, press.key(), press.keyboardModifiers());
        QVERIFY(w->isVisible());
        QList<QQuickItem*> hints;
        collect(recorder, u"recorderHint"_s, hints);
        if (!hint.isEmpty()) {
            QVERIFY(v.views->settings()->captureRecorder()->recording());
            QCOMPARE(textOf(hints.value(0)), hint);
            w->close(); // closing the window ends the recording
            QTRY_VERIFY(!v.views->settings()->captureRecorder()->recording());
        }
        QVERIFY(!v.views->settings()->captureRecorder()->recording());
        QCOMPARE(v.model->settings().hotkey.displayString(), hotkey);
        QCOMPARE(v.desktop.hotkeys.registered.size(), std::size_t(2)); // registered again
    }

    // By keyboard alone: the window opens (again too) at its top with the keyboard on the first
    // control, so a Space right away starts recording the hotkey instead of switching something off
    // out of sight; Tab shows each control it reaches; Escape cancels a recording, then closes.
    void keyboardInTheSettings() {
        Views v;
        QQuickWindow* w = activeSettings(v);
        QQuickItem* recorderButton = nullptr;
        {
            QList<QQuickItem*> parts;
            collect(one(w, u"captureRecorder"_s), u"recorderButton"_s, parts);
            recorderButton = parts.value(0);
        }
        QVERIFY(recorderButton);
        QTRY_COMPARE(w->activeFocusItem(), recorderButton);
        // The form lies in the scrolling view's content item, which the view moves.
        QQuickItem* flick = one(w, u"settingsView"_s)->parentItem()->parentItem();
        QVERIFY(flick->property("contentY").isValid());
        const auto inSight = [&](QQuickItem* item) {
            const QPointF top = item->mapToItem(flick, QPointF(0, 0));
            return top.y() >= 0 && top.y() + item->height() <= flick->height();
        };
        bool scrolled = false;
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(w, Qt::Key_Tab);
            QQuickItem* focused = w->activeFocusItem();
            QVERIFY(focused);
            QVERIFY2(inSight(focused), qPrintable(focused->objectName() + u" out of sight"_s));
            scrolled |= flick->property("contentY").toDouble() > 0;
        }
        QVERIFY(scrolled); // the form is taller than the window: Tab went below its first screen

        const bool startsAtLogin = one(w, u"startAtLoginSwitch"_s)->property("checked").toBool();
        one(w, u"startAtLoginSwitch"_s)->forceActiveFocus(); // the last control, out of sight at first
        w->close();
        QTRY_VERIFY(!w->isVisible());
        w = activeSettings(v);
        QTRY_COMPARE(w->activeFocusItem(), recorderButton);
        QCOMPARE(flick->property("contentY").toDouble(), 0.0);
        QTest::keyClick(w, Qt::Key_Space);
        QVERIFY(v.views->settings()->captureRecorder()->recording());
        QCOMPARE(one(w, u"startAtLoginSwitch"_s)->property("checked").toBool(), startsAtLogin);
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!v.views->settings()->captureRecorder()->recording());
        QVERIFY(w->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!w->isVisible());
    }

    // A segmented control is one Tab stop, its chosen segment, as a radio group is; the arrows
    // choose the segment beside it and take the keyboard there.
    void segmentsAreOneTabStop() {
        Views v;
        QQuickWindow* w = activeSettings(v);
        QList<QQuickItem*> segments;
        collect(one(w, u"settingsMode"_s), u"segment"_s, segments);
        QCOMPARE(segments.size(), 2);
        QTRY_VERIFY(w->activeFocusItem());
        QStringList stops;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(w, Qt::Key_Tab);
            QQuickItem* focused = w->activeFocusItem();
            stops.append(focused == segments[0]   ? u"first segment"_s
                         : focused == segments[1] ? u"second segment"_s
                                                  : focused->objectName());
        }
        QCOMPARE(stops, (QStringList{u"recorderButton"_s, u"first segment"_s, u"regionButton"_s,
                                     u"previewSwitch"_s}));
        segments[0]->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Right);
        QCOMPARE(v.model->settings().mode, CaptureMode::region);
        QCOMPARE(w->activeFocusItem(), segments[1]);
        QTest::keyClick(w, Qt::Key_Right); // the last one: stays
        QCOMPARE(v.model->settings().mode, CaptureMode::region);
        QTest::keyClick(w, Qt::Key_Left);
        QCOMPARE(v.model->settings().mode, CaptureMode::fullScreen);
        QCOMPARE(w->activeFocusItem(), segments[0]);
    }

    void prefixField() {
        Views v;
        QQuickWindow* w = activeSettings(v);
        QCOMPARE(QGuiApplication::focusWindow(), static_cast<QWindow*>(w));
        QQuickItem* field = one(w, u"prefixField"_s);
        QCOMPARE(textOf(field), v.model->settings().filenamePrefix);
        QCOMPARE(textOf(one(w, u"prefixSuffix"_s)), u"-0001.png"_s);
        field->forceActiveFocus();
        field->setProperty("text", u"  a/b  "_s);
        QCOMPARE(v.store.load().filenamePrefix, u"capture"_s); // nothing stored while typing
        one(w, u"previewSwitch"_s)->forceActiveFocus();        // focus moves on: commit
        const QString clean = v.model->settings().filenamePrefix;
        QVERIFY(clean != u"capture"_s && !clean.contains(u'/'));
        QCOMPARE(textOf(field), clean);
        QCOMPARE(v.store.load().filenamePrefix, clean);
        QMetaObject::invokeMethod(one(w, u"imageFormat"_s), "activated", Q_ARG(int, 1));
        QCOMPARE(textOf(one(w, u"prefixSuffix"_s)), u"-0001.jpg"_s);

        // A click on empty form space commits, as does closing the window with Ctrl+W.
        click(w, field);
        field->setProperty("text", u"회의록"_s);
        click(w, all(w, u"sectionTitle"_s).value(2));
        QCOMPARE(v.store.load().filenamePrefix, u"회의록"_s);
        click(w, field);
        field->setProperty("text", u"발표"_s);
        QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(v.store.load().filenamePrefix, u"발표"_s);
    }

    // The form scrolls only up and down: no invisible sideways scroll bar lies along the window's
    // bottom edge to swallow clicks meant for a control that stands there.
    void settingsBottomEdgeTakesClicks() {
        Views v;
        QQuickWindow* w = activeSettings(v);
        QCOMPARE(QGuiApplication::focusWindow(), static_cast<QWindow*>(w));
        QQuickItem* field = one(w, u"prefixField"_s);
        QQuickItem* view = nullptr;
        for (QQuickItem* p = field->parentItem(); p && !view; p = p->parentItem())
            if (p->property("contentY").isValid())
                view = p;
        QVERIFY(view);
        // The field's top 14 px above the view's bottom edge.
        const double top = field->mapToItem(view, QPointF(0, 0)).y();
        view->setProperty("contentY", view->property("contentY").toDouble() + top - (view->height() - 14));
        QVERIFY(QQuickTest::qWaitForPolish(w));
        const QPointF bottom = view->mapToScene(
            QPointF(field->mapToItem(view, QPointF(field->width() / 2, 0)).x(), view->height() - 4));
        QVERIFY(field->contains(field->mapFromScene(bottom)));
        QTest::mouseClick(w, Qt::LeftButton, {}, bottom.toPoint());
        QTRY_VERIFY(field->hasActiveFocus());
    }

    void settingsRows() {
        Views v;
        v.windows->showSettings();
        QQuickWindow* w = v.windows->settingsWindow();
        QVERIFY(!shown(one(w, u"displayRow"_s))); // one display
        saveLook(w, u"settings-one-display"_s);
        QCOMPARE(textOf(one(w, u"regionText"_s)), u"지정되지 않음"_s);
        QCOMPARE(textOf(one(w, u"regionButton"_s)), u"영역 지정…"_s);
        QVERIFY(shown(one(w, u"functionKeyHint"_s)));
        QVERIFY(!shown(one(w, u"hotkeyWarning"_s)));
        v.desktop.displays.list.append({2, u"SIDE-UUID"_s, u"Side"_s, QRectF(1440, 0, 1920, 1080)});
        v.model->refreshDisplays(); // plugged in
        QVERIFY(shown(one(w, u"displayRow"_s)));
        saveLook(w, u"settings-two-displays"_s);
        AppSettings s = v.model->settings();
        s.region = CaptureRegion{1, QRectF(0, 0, 640, 480)};
        v.model->setSettings(s);
        QCOMPARE(textOf(one(w, u"regionText"_s)), u"640 × 480"_s);
        QCOMPARE(textOf(one(w, u"regionButton"_s)), u"다시 지정…"_s);
        click(w, one(w, u"soundSwitch"_s));
        QVERIFY(v.store.load().playSound);
    }

    // "로그인할 때 시작" writes and removes the autostart entry; where that fails, the notice says why
    // and the switch shows what is on disk.
    void startAtLoginSwitch() {
        Views v;
        QTemporaryDir config;
        Autostart autostart(config.filePath(u"autostart"_s), u"/usr/bin/glintfold"_s);
        v.views->settings()->setAutostart(&autostart);
        v.windows->showSettings();
        QQuickWindow* w = v.windows->settingsWindow();
        QQuickItem* toggle = one(w, u"startAtLoginSwitch"_s);
        QVERIFY(!toggle->property("checked").toBool());
        click(w, toggle);
        QVERIFY(QFile::exists(autostart.entryPath()));
        QVERIFY(toggle->property("checked").toBool());
        click(w, toggle);
        QVERIFY(!QFile::exists(autostart.entryPath()));
        QVERIFY(!toggle->property("checked").toBool());

        QVERIFY(QDir(config.path()).rmdir(u"autostart"_s));
        test::writeFile(config.filePath(u"autostart"_s), "in the way");
        click(w, toggle);
        QVERIFY(!toggle->property("checked").toBool());
        QVERIFY(v.model->notice().text.startsWith(u"로그인할 때 시작을 켜지 못했습니다: "_s));
        saveLook(w, u"settings-start-at-login"_s);
    }

    // Where the desktop binds the keys: its words and its dialog; where nothing can bind them, the
    // way to do it in the desktop's settings, with the lines to copy, and no "taken" warning.
    void settingsWithDesktopBoundKeys() {
        Views v({}, [](Views& f) {
            f.desktop.hotkeys.triggers.insert(1, u"Super+Print"_s);
            f.desktop.hotkeys.configurable = true;
        });
        v.windows->showSettings();
        QQuickWindow* w = v.windows->settingsWindow();
        QVERIFY(shown(one(w, u"hotkeyTrigger"_s)));
        QCOMPARE(one(w, u"hotkeyTrigger"_s)->property("text").toString(),
                 u"데스크톱에 등록된 키: Super+Print"_s);
        QVERIFY(!shown(one(w, u"clipboardHotkeyTrigger"_s)));
        QVERIFY(!shown(one(w, u"hotkeysUnavailable"_s)));
        click(w, one(w, u"configureHotkeys"_s));
        QCOMPARE(v.desktop.hotkeys.configured, 1);
        saveLook(w, u"settings-desktop-keys"_s);
    }

    void settingsWithoutGlobalHotkeys() {
        Views v({}, [](Views& f) {
            f.desktop.hotkeys.refused = {Hotkey::defaultHotkey(), Hotkey::clipboardDefault()};
            f.desktop.hotkeys.hint = u"이 데스크톱에는 프로그램이 전역 단축키를 등록하는 방법이 없습니다."_s;
            f.desktop.hotkeys.lines =
                u"bindsym F1 exec glintfold capture\nbindsym F2 exec glintfold capture --clipboard"_s;
        });
        v.windows->showSettings();
        QQuickWindow* w = v.windows->settingsWindow();
        QVERIFY(shown(one(w, u"hotkeysUnavailable"_s)));
        QVERIFY(!shown(one(w, u"hotkeyWarning"_s)));
        QVERIFY(!shown(one(w, u"clipboardHotkeyWarning"_s)));
        QCOMPARE(one(w, u"hotkeyBindingLines"_s)->property("text").toString(), v.desktop.hotkeys.lines);
        click(w, one(w, u"copyBindingLines"_s));
        QCOMPARE(QGuiApplication::clipboard()->text(), v.desktop.hotkeys.lines);
        saveLook(w, u"settings-no-global-hotkeys"_s);
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_SettingsWindow.moc"
