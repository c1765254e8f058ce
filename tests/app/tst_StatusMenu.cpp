/*
 * Checks the status menu both as a list of entries built from the model and as actions carried out
 * on it. The tests build the entries, compare titles, check marks and submenus, perform an action
 * and then look at the model's settings or build the menu again. The entries are a snapshot, so a
 * menu taken before an action does not show its effect. Positions in the list count separators
 * too, so adding an entry or a separator shifts the indexes used here.
 */
#include "ModelFixture.h"
#include "StatusMenu.h"
#include "TestFiles.h"
#include "ViewRules.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;
using Action = MenuEntry::Action;

namespace {

// The display list is filled before the model is made and started, so the model sees these
// displays from its first look. The second one lies to the right of the first, starting at x =
// 1512 where the first ends.
struct Fixture : test::ModelFixture {
    explicit Fixture(int displays) {
        desktop.displays.list = {{1, u"MAIN"_s, u"Built-in"_s, QRectF(0, 0, 1512, 982)}};
        if (displays > 1)
            desktop.displays.list.append({2, u"EXT"_s, u"DELL U2720Q"_s, QRectF(1512, 0, 1920, 1080)});
        make().start();
    }
};

// Flattens entries to one string each, so that a whole menu can be compared at once: "-" for a
// separator, and a leading "✓ " for a checked entry. Submenus are not followed; they are passed in
// separately.
QStringList titles(const QList<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& e : entries)
        out.append(e.isSeparator ? u"-"_s : (e.checked ? u"✓ "_s : QString()) + e.title);
    return out;
}

} // namespace

class TestStatusMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneDisplay() {
        Fixture f(1);
        test::touchAll(f.dir.path(), {u"a.png"_s});
        QVERIFY(QDir(f.dir.path()).mkdir(u"회의"_s));
        const QList<MenuEntry> menu = StatusMenu::entries(*f.model); // reloads: the new file counts
        QCOMPARE(titles(menu),
                 (QStringList{u"지금 캡처\tF1"_s, u"클립보드로 캡처\tF2"_s, u"-"_s, u"✓ 전체 화면"_s,
                              u"지정 영역"_s, u"영역 다시 지정…"_s, u"-"_s, u"캡처 후 미리보기 표시"_s,
                              u"캡처할 때 클립보드에도 복사"_s, u"-"_s, u"캡처 폴더: 기본 폴더"_s, u"-"_s,
                              u"캡처 보관함 열기 (1장)"_s, u"작은 창으로 보기"_s, u"저장 폴더 열기"_s,
                              u"설정…"_s, u"-"_s, u"Glintfold 종료"_s}));
        // With a single display there is nothing to choose, so the entry acts by itself instead of
        // opening a submenu. Index 3 is the full-screen entry, after two capture entries and a
        // separator.
        QVERIFY(menu[3].submenu.isEmpty());
        QCOMPARE(menu[3].action, Action::useFullScreen);
        QCOMPARE(titles(menu[10].submenu), (QStringList{u"✓ 기본 폴더"_s, u"회의"_s, u"-"_s, u"새 폴더…"_s}));
        // The entry carries the folder's name as data, which is what perform() takes for
        // useFolder.
        QCOMPARE(menu[10].submenu[1].data, std::optional(u"회의"_s));
        QVERIFY(menu[7].checkable && menu[8].checkable && !menu[0].checkable);
    }

    // With two displays the full-screen entry only opens a submenu, and its title names the
    // current choice. The test goes from automatic to a fixed display, to region mode, and back to
    // automatic.
    void twoDisplays() {
        Fixture f(2);
        QList<MenuEntry> menu = StatusMenu::entries(*f.model);
        QCOMPARE(menu[3].title, u"전체 화면: 마우스가 있는 디스플레이"_s);
        QCOMPARE(menu[3].action, Action::none);
        QCOMPARE(titles(menu[3].submenu), (QStringList{u"✓ 마우스가 있는 디스플레이 (자동)"_s, u"-"_s,
                                                       u"1 · Built-in (1512 × 982) · 주 디스플레이"_s,
                                                       u"2 · DELL U2720Q (1920 × 1080)"_s}));
        // Submenu index 3 is the second display, after the automatic entry, a separator and the
        // first display. Its own data is handed back, as a click on it would do.
        StatusMenu::perform(Action::useDisplay, menu[3].submenu[3].data, *f.model);
        menu = StatusMenu::entries(*f.model);
        QCOMPARE(menu[3].title, u"전체 화면: 2 · DELL U2720Q"_s);
        QCOMPARE(titles(menu[3].submenu)[3], u"✓ 2 · DELL U2720Q (1920 × 1080)"_s);

        // In region mode no display is marked; choosing one switches back to full screen.
        AppSettings s = f.model->settings();
        s.mode = CaptureMode::region;
        // The fractional size shows that the title cuts off rather than rounds: 800.7 appears as
        // 800, not 801.
        s.region = CaptureRegion{1, QRectF(0, 0, 800.7, 600.2)};
        f.model->setSettings(s);
        menu = StatusMenu::entries(*f.model);
        QCOMPARE(menu[4].title, u"지정 영역 (800 × 600)"_s);
        QVERIFY(menu[4].checked && !menu[3].checked);
        for (const MenuEntry& e : menu[3].submenu)
            QVERIFY(!e.checked);
        // One action changes two settings, the mode and the display, so both are checked.
        StatusMenu::perform(Action::useDisplay, u"MAIN"_s, *f.model);
        QCOMPARE(f.model->settings().mode, CaptureMode::fullScreen);
        QCOMPARE(f.model->settings().fullScreenDisplay, std::optional(u"MAIN"_s));
        StatusMenu::perform(Action::useDisplay, std::nullopt, *f.model); // automatic
        QVERIFY(!f.model->settings().fullScreenDisplay);
    }

    // Wayland tells no program where the pointer is: the automatic choice says what it does there.
    void automaticDisplayOnWayland() {
        // Two displays are needed here, because with one there is no submenu to hold the automatic
        // choice.
        Fixture f(2);
        f.desktop.displays.pointerTold = false;
        const QList<MenuEntry> menu = StatusMenu::entries(*f.model);
        QCOMPARE(menu[3].title, u"전체 화면: 첫 번째 디스플레이"_s);
        QCOMPARE(menu[3].submenu[0].title, u"첫 번째 디스플레이 (자동)"_s);
        QCOMPARE(
            ViewRules::displayButtonTexts(std::nullopt, false).help,
            u"캡처할 디스플레이: 첫 번째 디스플레이 (Wayland는 마우스가 어디 있는지 프로그램에 알려 주지 않습니다)"_s);
        // The note must agree with the menu on what stands in for a missing display: the first one
        // where the pointer is unknown, the one under the pointer otherwise.
        QCOMPARE(ViewRules::missingDisplayNote(false),
                 u"골라 둔 디스플레이가 연결되어 있지 않아서, 지금은 첫 번째 디스플레이를 캡처합니다. "
                 "다시 연결하면 그 디스플레이를 캡처합니다."_s);
        QCOMPARE(ViewRules::missingDisplayNote(true),
                 u"골라 둔 디스플레이가 연결되어 있지 않아서, 지금은 마우스가 있는 디스플레이를 캡처합니다. "
                 "다시 연결하면 그 디스플레이를 캡처합니다."_s);
    }

    // Runs the actions in sequence on one model, so each step starts from the settings the
    // previous one left.
    void actions() {
        Fixture f(1);
        StatusMenu::perform(Action::togglePreview, {}, *f.model);
        StatusMenu::perform(Action::toggleCopy, {}, *f.model);
        // Both toggles start switched off, so one call each must leave them on.
        QVERIFY(f.model->settings().showPreviewAfterCapture && f.model->settings().copyToClipboardOnCapture);
        StatusMenu::perform(Action::useRegion, {}, *f.model); // no region yet: the overlay opens
        QCOMPARE(f.model->settings().mode, CaptureMode::region);
        // The mode is already checked above; pending events are delivered here so that the overlay
        // can open before it is counted.
        QCoreApplication::processEvents();
        QCOMPARE(f.desktop.regionSelector.begun, 1);
        // Ends the selection without a region, so the overlay is no longer open when the next
        // actions run.
        f.desktop.regionSelector.finish(std::nullopt);
        StatusMenu::perform(Action::useFullScreen, {}, *f.model);
        QCOMPARE(f.model->settings().mode, CaptureMode::fullScreen);
        StatusMenu::perform(Action::useFolder, u"A"_s, *f.model);
        QCOMPARE(f.model->settings().subfolder, std::optional(u"A"_s));
        // No folder name means the base folder, so the stored subfolder is cleared.
        StatusMenu::perform(Action::useFolder, std::nullopt, *f.model);
        QVERIFY(!f.model->settings().subfolder);
        StatusMenu::perform(Action::captureNow, {}, *f.model);
        // The capture may finish after perform() returns, so the library is polled until the one
        // item appears.
        QTRY_COMPARE(f.model->items().size(), qsizetype(1));
        // False tells the caller that the model did not handle the action and that it must do so
        // itself.
        QVERIFY(!StatusMenu::perform(Action::openLibrary, {}, *f.model)); // the shell's
    }
};

QTEST_GUILESS_MAIN(TestStatusMenu)
#include "tst_StatusMenu.moc"
