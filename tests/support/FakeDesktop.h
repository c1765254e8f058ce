/*
 * Stands in for the desktop services that the application model takes, so that tests can run
 * without a real desktop. The fakes share a pattern: a call is noted in public fields, and its
 * answer comes from other public fields that the test sets beforehand. Events go the other way,
 * through extra methods outside the interfaces: the test presses a hotkey, finishes a selection,
 * reports a folder change or moves the clock. FakeDesktop holds one of each fake and hands them
 * over together.
 */
#pragma once

#include "DesktopServices.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <map>

namespace glintfold::test {

// Hotkeys that live only in a map. press() emits without looking at that map, so a test can also
// press an id that is not registered.
class FakeHotkeyBackend final : public HotkeyBackend {
public:
    bool registerHotkey(std::uint32_t id, const Hotkey& hotkey) override {
        // Refused attempts count too: one refused and one accepted call make 2. A refusal returns
        // before the map is touched, so whatever was registered under this id stays.
        ++registrations;
        if (refused.contains(hotkey))
            return false;
        registered[id] = hotkey;
        return true;
    }
    void unregisterHotkey(std::uint32_t id) override { registered.erase(id); }
    void press(std::uint32_t id) { Q_EMIT pressed(id); }
    // As a desktop that binds the keys itself: its words for them, its dialog, or none at all.
    [[nodiscard]] std::optional<QString> triggerDescription(std::uint32_t id) const override {
        return triggers.contains(id) ? std::optional(triggers.value(id)) : std::nullopt;
    }
    [[nodiscard]] bool canConfigure() const override { return configurable; }
    void configure() override { ++configured; }
    [[nodiscard]] QString unavailableHint() const override { return hint; }
    [[nodiscard]] QString bindingLines() const override { return lines; }
    // The desktop answers late, or the user rebinds there.
    void answer(std::uint32_t id, bool ok) { Q_EMIT registrationChanged(id, ok); }
    void rebind(std::uint32_t id, const QString& trigger) {
        // The new text is stored before the signal goes out, so that a slot that asks
        // triggerDescription() already gets it.
        triggers.insert(id, trigger);
        Q_EMIT triggersChanged();
    }

    std::map<std::uint32_t, Hotkey> registered;
    QSet<Hotkey> refused; // combinations "another application holds"
    int registrations = 0;
    QHash<std::uint32_t, QString> triggers;
    bool configurable = false;
    int configured = 0;
    QString hint;
    QString lines;
};

class FakeRegionSelector final : public RegionSelecting {
public:
    // The held completion is the whole state: a selection is running exactly while there is one.
    bool isSelecting() const override { return bool(m_completion); }
    void begin(const std::optional<CaptureRegion>& existing,
               std::function<void(std::optional<CaptureRegion>)> completion) override {
        ++begun;
        lastExisting = existing;
        // A second begin() before finish() replaces the first completion, which is then not
        // called.
        m_completion = std::move(completion);
    }
    // The user finishes: a region, or none for Escape.
    void finish(std::optional<CaptureRegion> region) {
        // The completion is taken out and the member cleared before the call, so that inside it
        // isSelecting() is already false and a new begin() is not wiped afterwards. A begin() must
        // have come first, since calling an empty std::function throws.
        auto completion = std::move(m_completion);
        m_completion = nullptr;
        completion(region);
    }

    int begun = 0;
    std::optional<CaptureRegion> lastExisting;

private:
    std::function<void(std::optional<CaptureRegion>)> m_completion;
};

struct ToastShown {
    QString title;
    QString subtitle;
    QImage image;
    bool isError = false;
};

class FakeToast final : public ToastPresenting {
public:
    void show(const QString& title, const QString& subtitle, const QImage& image, bool isError) override {
        shown.append({title, subtitle, image, isError});
    }
    QList<ToastShown> shown;
};

class FakeFolderWatching final : public FolderWatching {
public:
    // A watch is the lifetime of the owner's single callback: the constructor fills the slot and
    // the destructor empties it, whoever filled it last. An old watch therefore has to be gone
    // before the next one is made, and the owner must outlive both.
    struct Watch final : FolderWatch {
        Watch(FakeFolderWatching& owner, OnChange onChange)
            : owner(owner) {
            owner.m_onChange = std::move(onChange);
        }
        ~Watch() override { owner.m_onChange = nullptr; }
        // Read from the owner at each call, so a test can flip polls while a watch lives.
        [[nodiscard]] bool polling() const override { return owner.polls; }
        FakeFolderWatching& owner;
    };
    std::unique_ptr<FolderWatch> watch(const QString& folder, const QStringList& files,
                                       OnChange onChange) override {
        // Gets one entry per call, so its size tells how often a watch was started; watchedFiles
        // keeps just the latest list.
        watched.append(folder);
        watchedFiles = files;
        return std::make_unique<Watch>(*this, std::move(onChange));
    }
    // The watched folder's entries changed (`appeared`: only these names appeared or were written).
    void change(const std::optional<QStringList>& appeared = std::nullopt) {
        // With no live watch the notice is dropped.
        if (m_onChange)
            m_onChange(appeared);
    }
    [[nodiscard]] bool watching() const { return bool(m_onChange); }
    QStringList watched;
    QStringList watchedFiles; // of the last watch
    bool polls = false;       // the system has no change notices left

private:
    OnChange m_onChange;
};

class FakeClipboard final : public Clipboard {
public:
    bool setPng(const QByteArray& png) override {
        // A refused write returns before anything is stored, so the earlier content stays for the
        // test to compare.
        if (refuse)
            return false;
        content = png;
        return true;
    }
    bool setText(const QString& value) override {
        if (refuse)
            return false;
        text = value;
        // The text takes the picture's place, as one clipboard entry replaces another.
        content.clear();
        return true;
    }
    // Follows the refuse switch as it stands now, not the outcome of the last write.
    [[nodiscard]] QString lastError() const override { return refuse ? refusal : QString(); }
    QByteArray content;
    QString text;
    bool refuse = false;
    QString refusal = QStringLiteral("창이 앞에 있을 때만 복사할 수 있습니다.");
};

class FakeSound final : public ShutterSound {
public:
    void play() override { ++played; }
    int played = 0;
};

// Dialogs that answer at once: the callback runs before the asking method returns, and nextAnswer
// stays set for the dialogs after it. Each request is noted first, with a prefix for its kind,
// such as "pdf:/a|b.pdf" for folder /a and proposed name b.pdf.
class FakeDialogs final : public Dialogs {
public:
    void askNewFolderName(const QString& suggested, Answer answer) override {
        asked.append(QStringLiteral("folder:") + suggested);
        answer(nextAnswer);
    }
    void chooseFolder(const QString& start, Answer answer) override {
        asked.append(QStringLiteral("choose:") + start);
        answer(nextAnswer);
    }
    void choosePdfDestination(const QString& folder, const QString& proposedName, Answer answer) override {
        asked.append(QStringLiteral("pdf:") + folder + QLatin1Char('|') + proposedName);
        answer(nextAnswer);
    }
    void showAbout(const QString& text) override { asked.append(QStringLiteral("about:") + text); }
    std::optional<QString> nextAnswer; // none: the user cancels
    QStringList asked;
};

class FakeFileManager final : public FileManager {
public:
    // Keeps what it trashes in a folder of its own, as a desktop's Trash does.
    Result<TrashedFile, QString> moveToTrash(const QString& path) override {
        // Noted before any check, so failed attempts are listed too.
        trashed.append(path);
        if (failing.contains(path))
            return failing.value(path);
        // The number of attempts so far is the kept file's name, which makes it unique in the bin
        // even for files of equal name: after one success and one failure, the third file is kept
        // as "3".
        const QString kept = bin.filePath(QString::number(trashed.size()));
        if (!QFile::rename(path, kept))
            return QStringLiteral("파일이 이미 없습니다.");
        // Through the portal the file is moved just the same; only the path to it is withheld.
        return TrashedFile{path, throughPortal ? QString() : kept};
    }
    Result<Done, QString> restoreFromTrash(const TrashedFile& file) override {
        restored.append(file.original);
        // Tested on its own because QFile::rename also fails when the target exists, and the
        // message below would then give the wrong reason.
        if (QFileInfo::exists(file.original))
            return QStringLiteral("같은 이름의 파일이 이미 있습니다.");
        if (!QFile::rename(file.trashed, file.original))
            return QStringLiteral("휴지통에 파일이 더 이상 없습니다.");
        return Done{};
    }
    void openFolder(const QString& path) override { opened.append(path); }
    void openFile(const QString& path) override { opened.append(path); }
    void revealFile(const QString& path) override { opened.append(path); }
    // The three open and reveal methods share the list opened, so it shows their order but not
    // which of them was called.
    QStringList trashed, opened, restored;
    QHash<QString, QString> failing; // path: why it cannot be moved
    bool throughPortal = false;      // as the sandbox's Trash portal: no way back
    QTemporaryDir bin;
};

class FakePermission final : public ScreenPermission {
public:
    bool check() override {
        ++checks;
        return granted;
    }
    bool request() override {
        ++requests;
        // A request can grant but never revoke: once granted is true it stays so, whatever
        // grantOnRequest says.
        granted = granted || grantOnRequest;
        return granted;
    }
    void openSettings() override { ++settingsOpened; }
    bool resetRecord() override {
        ++resets;
        // Reports the outcome only; granted is left as it is, so a test that wants the permission
        // gone sets that itself.
        return resetWorks;
    }
    [[nodiscard]] Refusal refusal() const override { return granted ? Refusal::none : refused; }
    [[nodiscard]] bool lostByUpdates() const override { return updatesLose; }
    Refusal refused = Refusal::none;
    bool updatesLose = true; // the case the launch bookkeeping is for
    bool granted = true;
    bool grantOnRequest = false;
    bool resetWorks = true;
    int checks = 0, requests = 0, settingsOpened = 0, resets = 0;
};

class FakeDisplaySource final : public DisplaySource {
public:
    QList<ScreenDescription> screens() const override { return list; }
    bool tellsPointer() const override { return pointerTold; }
    QList<ScreenDescription> list{
        {1, QStringLiteral("MAIN-UUID"), QStringLiteral("Built-in"), QRectF(0, 0, 1440, 900)}};
    bool pointerTold = true; // false: as on Wayland
};

// Time that moves only when the test says so.
class FakeClock final : public Clock {
public:
    QDateTime now() const override { return current; }
    void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> job) override {
        // Nothing runs here, not even with a delay of zero: the job waits for the next advance().
        // Jobs due at the same moment keep the order in which they were added, as a multimap
        // guarantees.
        jobs.insert({current.addMSecs(delay.count()), {QPointer<QObject>(context), std::move(job)}});
    }
    void advance(std::chrono::milliseconds by) {
        const QDateTime until = current.addMSecs(by.count());
        // The first entry is looked up afresh each round because a job may add others, and those
        // due by the end still run in this call. A job that re-arms itself every 200 ms runs at
        // 200 and 400 in advance(500), and its next run waits at 600.
        while (!jobs.empty() && jobs.begin()->first <= until) {
            // Copied out and erased before it runs, so the job is free to change the map.
            auto [when, job] = *jobs.begin();
            jobs.erase(jobs.begin());
            // Inside a job now() is its due time, so the delays it asks for count from there and
            // not from the end of the step.
            current = when;
            // The QPointer is null once the context object is destroyed, and its job is then
            // dropped unrun.
            if (job.first)
                job.second();
        }
        current = until;
    }
    QDateTime current{QDate(2026, 12, 15), QTime(9, 31)};
    std::multimap<QDateTime, std::pair<QPointer<QObject>, std::function<void()>>> jobs;
};

// Every fake at once, as the model takes them.
struct FakeDesktop {
    FakeHotkeyBackend hotkeys;
    FakeRegionSelector regionSelector;
    FakeToast toast;
    FakeFolderWatching folders;
    FakeClipboard clipboard;
    FakeSound sound;
    FakeDialogs dialogs;
    FakeFileManager files;
    FakePermission permission;
    FakeDisplaySource displays;
    FakeClock clock;

    DesktopServices services() {
        // The list is positional, so its order has to follow that of DesktopServices.
        return {hotkeys, regionSelector, toast,      folders,  clipboard, sound,
                dialogs, files,          permission, displays, clock};
    }
};

} // namespace glintfold::test
