#pragma once

#include "DesktopServices.h"

#include <QDBusConnection>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

struct ca_context;

// The real implementations of the model's small desktop interfaces.
namespace glintfold {

class SystemFolderWatching final : public FolderWatching {
public:
    [[nodiscard]] std::unique_ptr<FolderWatch> watch(const QString& folder, const QStringList& files,
                                                     OnChange onChange) override;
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

    [[nodiscard]] Result<TrashedFile, QString> moveToTrash(const QString& path) override;
    [[nodiscard]] Result<Done, QString> restoreFromTrash(const TrashedFile& file) override;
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
