#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace glintfold {

class AppModel;

// One item of the tray menu, as data: the shell turns it into a QMenu, and tests read it directly.
struct MenuEntry {
    enum class Action {
        none,
        captureNow,
        captureToClipboard,
        useFullScreen,
        useRegion,
        useDisplay,
        selectRegion,
        togglePreview,
        toggleCopy,
        useFolder,
        newFolder,
        openLibrary,
        openMini,
        openFolder,
        openSettings,
        quit,
    };

    QString title;
    Action action = Action::none;
    std::optional<QString> data; // the represented string: a display's UUID, a folder's name
    bool checkable = false;      // an item that can carry a check mark
    bool checked = false;
    bool isSeparator = false;
    QList<MenuEntry> submenu;

    [[nodiscard]] static MenuEntry separator() {
        MenuEntry e;
        e.isSeparator = true;
        return e;
    }
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// The tray menu, rebuilt from the model every time it opens.
namespace StatusMenu {

// Reloads the library first, so the folder list and the count are fresh.
[[nodiscard]] QList<MenuEntry> entries(AppModel& model);

// Carries out the model's share of an entry's action; the window actions (library, mini, settings,
// quit) are the shell's and are left to it. True when the model handled it.
bool perform(MenuEntry::Action action, const std::optional<QString>& data, AppModel& model);

} // namespace StatusMenu

} // namespace glintfold
