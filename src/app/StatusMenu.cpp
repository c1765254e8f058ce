/*
 * Builds the tray menu as plain data from the model's state, and later carries out the entry that
 * was picked. The two halves meet in an entry's action and data: entries writes them, the shell
 * hands them back, and perform turns them into calls on the model. Check marks are computed while
 * building, so a menu shows the state of that moment and has to be built anew to show a later one.
 */
#include "StatusMenu.h"

#include "AppModel.h"

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

using Action = MenuEntry::Action;

MenuEntry item(const QString& title, Action action, bool checkable = false, bool checked = false,
               std::optional<QString> data = std::nullopt) {
    MenuEntry e;
    e.title = title;
    e.action = action;
    e.checkable = checkable;
    e.checked = checked;
    e.data = std::move(data);
    return e;
}

MenuEntry fullScreenEntry(const AppModel& model) {
    const AppSettings& s = model.settings();
    const bool fullScreen = s.mode == CaptureMode::fullScreen;
    // With fewer than two displays there is nothing to choose, so a plain item replaces the
    // submenu.
    if (model.displays().size() < 2)
        return item(u"전체 화면"_s, Action::useFullScreen, true, fullScreen);

    const auto chosen = model.fullScreenDisplay();
    // The action stays none: this entry only opens its submenu, and the items inside carry the
    // actions.
    MenuEntry e;
    const QString automatic = ViewRules::autoDisplay(model.tellsPointer()).name;
    // The title names the chosen display even in region mode, when neither this entry nor any item
    // below it is checked.
    e.title =
        u"전체 화면: "_s + (chosen ? QString::number(chosen->number) + u" · "_s + chosen->name : automatic);
    e.checkable = true;
    e.checked = fullScreen;
    // Carries no data, which is how perform later tells the model to choose the display
    // automatically.
    e.submenu.append(item(automatic + u" (자동)"_s, Action::useDisplay, true, fullScreen && !chosen));
    e.submenu.append(MenuEntry::separator());
    for (const DisplayInfo& d : model.displays()) {
        QString title = ViewRules::displayDescription(d);
        if (d.isMain)
            title += u" · 주 디스플레이"_s;
        // The test for chosen stands before the comparison, so an empty optional is not
        // dereferenced. The UUID goes along as data and comes back through perform.
        e.submenu.append(
            item(title, Action::useDisplay, true, fullScreen && chosen && chosen->uuid == d.uuid, d.uuid));
    }
    return e;
}

} // namespace

QList<MenuEntry> StatusMenu::entries(AppModel& model) {
    // Has to come before anything below reads the model, or the menu would show the folders and
    // count from before the reload.
    model.reload();
    const AppSettings& s = model.settings();
    QList<MenuEntry> menu;
    // The key after a tab: menus on Linux (Qt's, and a tray host's through DBusMenu) set what follows
    // a tab in the column of shortcuts, lined up; spaces left it wherever the title ended.
    menu.append(item(u"지금 캡처\t"_s + s.hotkey.displayString(), Action::captureNow));
    menu.append(item(u"클립보드로 캡처\t"_s + s.clipboardHotkey.displayString(), Action::captureToClipboard));
    menu.append(MenuEntry::separator());
    menu.append(fullScreenEntry(model));
    QString region = u"지정 영역"_s;
    // The size is added only when a region is set; without one the item keeps its bare name and
    // can still be picked.
    if (s.region)
        region += u" ("_s + sizeInPoints(s.region->rect.width(), s.region->rect.height()) + u")"_s;
    menu.append(item(region, Action::useRegion, true, s.mode == CaptureMode::region));
    menu.append(item(u"영역 다시 지정…"_s, Action::selectRegion));
    menu.append(MenuEntry::separator());
    menu.append(item(u"캡처 후 미리보기 표시"_s, Action::togglePreview, true, s.showPreviewAfterCapture));
    menu.append(item(u"캡처할 때 클립보드에도 복사"_s, Action::toggleCopy, true, s.copyToClipboardOnCapture));
    menu.append(MenuEntry::separator());

    MenuEntry folders;
    // A stored subfolder that is not among the model's folders still appears in this title, but
    // then no item in the submenu is checked.
    folders.title = u"캡처 폴더: "_s + s.subfolder.value_or(u"기본 폴더"_s);
    folders.submenu.append(item(u"기본 폴더"_s, Action::useFolder, true, !s.subfolder));
    // An unset subfolder equals no name, so then only the default folder's item above is checked.
    for (const QString& name : model.folders())
        folders.submenu.append(item(name, Action::useFolder, true, s.subfolder == name, name));
    folders.submenu.append(MenuEntry::separator());
    folders.submenu.append(item(u"새 폴더…"_s, Action::newFolder));
    menu.append(folders);
    menu.append(MenuEntry::separator());

    menu.append(item(u"캡처 보관함 열기 ("_s + QString::number(model.items().size()) + u"장)"_s,
                     Action::openLibrary));
    menu.append(item(u"작은 창으로 보기"_s, Action::openMini));
    menu.append(item(u"저장 폴더 열기"_s, Action::openFolder));
    menu.append(item(u"설정…"_s, Action::openSettings));
    menu.append(MenuEntry::separator());
    menu.append(item(u"Glintfold 종료"_s, Action::quit));
    return menu;
}

// Expects the action and data of one entry together: useDisplay takes a UUID and useFolder a
// folder's name, and in both an empty data stands for the default item.
bool StatusMenu::perform(MenuEntry::Action action, const std::optional<QString>& data, AppModel& model) {
    switch (action) {
    case Action::captureNow:
        model.captureNow();
        return true;
    case Action::captureToClipboard:
        model.captureToClipboard();
        return true;
    case Action::useFullScreen:
        model.edit([](AppSettings& s) { s.mode = CaptureMode::fullScreen; }); // the chosen display stays
        return true;
    case Action::useRegion:
        model.edit([](AppSettings& s) { s.mode = CaptureMode::region; }); // without a region: the overlay
        return true;
    case Action::useDisplay:
        model.useFullScreen(data);
        return true;
    case Action::selectRegion:
        model.beginRegionSelection();
        return true;
    case Action::togglePreview:
        // Flips the setting as it is now, not as the menu showed it: if it was changed elsewhere
        // while the menu was open, the click reverses the newer value.
        model.edit([](AppSettings& s) { s.showPreviewAfterCapture = !s.showPreviewAfterCapture; });
        return true;
    case Action::toggleCopy:
        model.edit([](AppSettings& s) { s.copyToClipboardOnCapture = !s.copyToClipboardOnCapture; });
        return true;
    case Action::useFolder:
        model.selectFolder(data);
        return true;
    case Action::newFolder:
        model.promptNewFolder();
        return true;
    case Action::openFolder:
        model.openSaveDirectory();
        return true;
    // Named one by one, without a default, so that a compiler that checks switches can point out a
    // newly added action. The none of separators and submenu titles ends here too.
    case Action::none:
    case Action::openLibrary:
    case Action::openMini:
    case Action::openSettings:
    case Action::quit:
        return false;
    }
    return false;
}

} // namespace glintfold
