#pragma once

#include "AppSettings.h"
#include "Hotkey.h"
#include "Result.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// What the application model needs from the desktop, as narrow interfaces. The program wires the
// real implementations (src/desktop); tests wire recording fakes (tests/support), so that every rule of
// the model runs without a display.
namespace glintfold {

// The system-wide hotkey service: one registration per id, presses reported by id on the main thread.
class HotkeyBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Replaces the registration of this id; true when the system accepted the combination.
    virtual bool registerHotkey(std::uint32_t id, const Hotkey& hotkey) = 0;
    virtual void unregisterHotkey(std::uint32_t id) = 0;
    // The stored key code of the physical key behind a key event's native code; none when unknown.
    [[nodiscard]] virtual std::optional<std::uint16_t> keyCode(std::uint32_t nativeKey) const {
        Q_UNUSED(nativeKey)
        return std::nullopt;
    }

    // Where the desktop, not this program, has the last word on the keys (Wayland's GlobalShortcuts
    // portal): the key it gave this id, in its own words; none where the program's key holds.
    [[nodiscard]] virtual std::optional<QString> triggerDescription(std::uint32_t id) const {
        Q_UNUSED(id)
        return std::nullopt;
    }
    // Whether the desktop has a dialog of its own for changing the keys, and opening it.
    [[nodiscard]] virtual bool canConfigure() const { return false; }
    virtual void configure() {}
    // Where no system-wide hotkeys exist at all: what the user can do instead (Korean, plain), and
    // the lines to give the desktop (to copy); both empty where hotkeys work.
    [[nodiscard]] virtual QString unavailableHint() const { return {}; }
    [[nodiscard]] virtual QString bindingLines() const { return {}; }

Q_SIGNALS:
    void pressed(std::uint32_t id);
    // The outcome of a registration changed after registerHotkey returned: the desktop answered
    // later, or the user changed the binding there.
    void registrationChanged(std::uint32_t id, bool registered);
    // triggerDescription changed.
    void triggersChanged();
};

// The overlay on which the user draws the capture region.
class RegionSelecting {
public:
    virtual ~RegionSelecting() = default;
    // True while the overlay is on screen.
    [[nodiscard]] virtual bool isSelecting() const = 0;
    // Calls the completion once, on the main thread, with the region or none when cancelled.
    virtual void begin(const std::optional<CaptureRegion>& existing,
                       std::function<void(std::optional<CaptureRegion>)> completion) = 0;
};

// The transient capture preview in the corner of the screen.
class ToastPresenting {
public:
    virtual ~ToastPresenting() = default;
    virtual void show(const QString& title, const QString& subtitle, const QImage& image, bool isError) = 0;
};

// Watches one folder's entries, and what is written to the files in it, while it lives.
class FolderWatch {
public:
    virtual ~FolderWatch() = default;
    // Whether the system gave no change notices (its limit of them used up), so that the folder is
    // looked at every few seconds instead: changes are then seen late, and the user is told once.
    [[nodiscard]] virtual bool polling() const { return false; }
};
class FolderWatching {
public:
    virtual ~FolderWatching() = default;
    // What changed: the names of the folder's entries that appeared or were written, or none when
    // anything else changed or it is not known (a file went, the folder came or went, looked at
    // instead of watched). Hidden names other than `files` are not told.
    using OnChange = std::function<void(const std::optional<QStringList>& appeared)>;
    // `files` (names in the folder) are those whose content matters even when they are written in
    // place, as an editor writes the order file. None when the folder cannot be watched at all;
    // onChange runs on the main thread.
    [[nodiscard]] virtual std::unique_ptr<FolderWatch> watch(const QString& folder, const QStringList& files,
                                                             OnChange onChange) = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard's content with a PNG image; true when it was taken.
    virtual bool setPng(const QByteArray& png) = 0;
    // Replaces it with plain text (UTF-8); true when it was taken.
    virtual bool setText(const QString& text) = 0;
    // Why the last setPng or setText was refused, for the user; empty when there is nothing to say.
    [[nodiscard]] virtual QString lastError() const { return {}; }
    // The PNG this program still offers on the clipboard; empty once another program has taken the
    // clipboard over. Handed to a keeper of its own when the program quits.
    [[nodiscard]] virtual QByteArray heldPng() const { return {}; }
};

class ShutterSound {
public:
    virtual ~ShutterSound() = default;
    // Stops (rewinds) the sound if it is playing, then plays it.
    virtual void play() = 0;
};

// Dialogs answer through their completion, so the event loop never stops; none means cancelled.
class Dialogs {
public:
    using Answer = std::function<void(std::optional<QString>)>;
    virtual ~Dialogs() = default;
    // "새 폴더" with the field pre-filled; the text as typed.
    virtual void askNewFolderName(const QString& suggested, Answer answer) = 0;
    // "캡처를 저장할 폴더", opening at the given folder; the chosen folder's path.
    virtual void chooseFolder(const QString& start, Answer answer) = 0;
    // "PDF로 내보내기", opening in the folder with the proposed name; the destination path.
    virtual void choosePdfDestination(const QString& folder, const QString& proposedName, Answer answer) = 0;
    // "Glintfold 정보": what the program is, its version and licence (plain text), until closed.
    virtual void showAbout(const QString& text) = 0;
};

// A file moved to the Trash: where it was, and where it went when it can be put back from here
// (empty when the sandbox's Trash portal took it, which offers no way back).
struct TrashedFile {
    QString original;
    QString trashed;
    [[nodiscard]] bool restorable() const { return !trashed.isEmpty(); }
};

class FileManager {
public:
    virtual ~FileManager() = default;
    // Moves a file to the desktop's Trash; when it could not be moved, why not (Korean).
    [[nodiscard]] virtual Result<TrashedFile, QString> moveToTrash(const QString& path) = 0;
    // Puts a restorable file back where it was, never over a file that has taken its name since;
    // when it could not, why not (Korean), the file left in the Trash.
    [[nodiscard]] virtual Result<Done, QString> restoreFromTrash(const TrashedFile& file) = 0;
    virtual void openFolder(const QString& path) = 0;
    virtual void openFile(const QString& path) = 0;
    virtual void revealFile(const QString& path) = 0;
};

// The screen-recording permission. On X11 it is always granted; a Wayland portal asks.
class ScreenPermission {
public:
    virtual ~ScreenPermission() = default;
    // Whether capturing is allowed now, without asking.
    [[nodiscard]] virtual bool check() = 0;
    // Asks; may prompt. True when it is granted now.
    virtual bool request() = 0;
    // Opens the place where the user grants it.
    virtual void openSettings() = 0;
    // Erases the system's record of the program's permission; true on success.
    virtual bool resetRecord() = 0;
    // Where the user changes it, in Korean, for the banner and the error texts.
    [[nodiscard]] virtual QString settingsPlace() const { return QStringLiteral("데스크톱 설정"); }

    // Why check() says no, so that each case is told for what it is.
    enum class Refusal {
        none,      // not refused (not asked yet, or granted)
        whenAsked, // the desktop (or the user in its question) said no, and keeps no record of it
        onRecord,  // the desktop keeps a refusal for this program
    };
    [[nodiscard]] virtual Refusal refusal() const { return Refusal::none; }
    // Whether a permission is tied to the program's build, so that installing another version can
    // lose it while the settings still show it granted. The Linux desktops key it by the program's
    // name, so an update never does.
    [[nodiscard]] virtual bool lostByUpdates() const { return false; }
};

// One attached screen as the platform reports it.
struct ScreenDescription {
    std::optional<std::uint32_t> number; // the platform's display id
    std::optional<QString> uuid;
    QString name;
    QRectF frame; // global space: origin at the primary's bottom-left, y upward
};
class DisplaySource {
public:
    virtual ~DisplaySource() = default;
    // In the platform's order, the primary first.
    [[nodiscard]] virtual QList<ScreenDescription> screens() const = 0;
    // Whether the platform tells a program where the pointer is (X11). Wayland tells none: the
    // automatic choice of display takes the first one there.
    [[nodiscard]] virtual bool tellsPointer() const { return true; }
};

// Time, injected so that tests can move it.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual QDateTime now() const = 0;
    // Runs the job on the main thread after the delay, unless the context object is gone by then.
    virtual void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> job) = 0;
};

// Everything above, handed to the model at construction.
struct DesktopServices {
    HotkeyBackend& hotkeys;
    RegionSelecting& regionSelector;
    ToastPresenting& toast;
    FolderWatching& folders;
    Clipboard& clipboard;
    ShutterSound& sound;
    Dialogs& dialogs;
    FileManager& files;
    ScreenPermission& permission;
    DisplaySource& displays;
    Clock& clock;
};

} // namespace glintfold
