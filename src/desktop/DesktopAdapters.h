#pragma once

#include "DesktopServices.h"

#include <QDBusConnection>
#include <QFileSystemWatcher>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

struct ca_context;

// The real implementations of the model's small desktop interfaces.
namespace glintfold {

// Watches one folder's own entries (not subfolders) with inotify, through QFileSystemWatcher, and
// the folder itself coming and going: inotify forgets a deleted folder, so the nearest folder above
// it is watched too, and a folder made again (or made for the first time) is watched again.
class DirectoryWatcher final : public FolderWatch {
public:
    // None when nothing on the folder's path can be watched.
    [[nodiscard]] static std::unique_ptr<DirectoryWatcher> create(const QString& folder,
                                                                  std::function<void()> onChange);

private:
    DirectoryWatcher(const QString& folder, std::function<void()> onChange);
    // Watches the folder when it is one, and the nearest existing folder above it.
    void arm();
    void changed(const QString& path);

    QString m_folder;
    std::function<void()> m_onChange;
    QFileSystemWatcher m_watcher;
    bool m_present = false;
};

class SystemFolderWatching final : public FolderWatching {
public:
    [[nodiscard]] std::unique_ptr<FolderWatch> watch(const QString& folder,
                                                     std::function<void()> onChange) override {
        return DirectoryWatcher::create(folder, std::move(onChange));
    }
};

// PNG bytes as image/png on the clipboard, with the decoded image for readers that ask for one.
class SystemClipboard final : public Clipboard {
public:
    bool setPng(const QByteArray& png) override;
    bool setText(const QString& text) override;
    [[nodiscard]] QByteArray heldPng() const override;

private:
    QByteArray m_png;
};

// The freedesktop sound theme's "camera-shutter" through libcanberra; silence where there is none.
class CanberraShutterSound final : public ShutterSound {
public:
    CanberraShutterSound();
    ~CanberraShutterSound() override;
    void play() override;

private:
    ::ca_context* m_context = nullptr;
};

// Trash, reveal and open on a freedesktop desktop, or through its portals from inside a sandbox.
class SystemFileManager final : public FileManager {
public:
    using UrlOpener = std::function<void(const QUrl&)>;

    // A file manager may take many seconds to start; it still shows the file then.
    static constexpr std::chrono::milliseconds revealTimeout{25'000};

    SystemFileManager();
    // `sandboxed`: inside a Flatpak sandbox, where the trash and the file manager are the portals'.
    SystemFileManager(QDBusConnection bus, UrlOpener open, std::chrono::milliseconds timeout = revealTimeout,
                      bool sandboxed = false);

    [[nodiscard]] Result<Done, QString> moveToTrash(const QString& path) override;
    void openFolder(const QString& path) override;
    void openFile(const QString& path) override;
    // org.freedesktop.FileManager1.ShowItems, asked without waiting; where no file manager answers
    // to that name, the folder is opened instead.
    void revealFile(const QString& path) override;

private:
    QDBusConnection m_bus;
    UrlOpener m_open;
    std::chrono::milliseconds m_timeout;
    bool m_sandboxed;
};

class SystemClock final : public Clock {
public:
    [[nodiscard]] QDateTime now() const override { return QDateTime::currentDateTime(); }
    void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> job) override;
};

} // namespace glintfold
