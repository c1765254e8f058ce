/*
 * Carries out the program's clipboard, sound, trash, file manager and timer requests through Qt,
 * libcanberra and D-Bus. SystemFileManager goes through the portals for trashing and revealing
 * when sandboxed, and otherwise uses the trash folder and the file manager's D-Bus name directly.
 * What moveToTrash returns is what restoreFromTrash later needs to put the file back.
 * SystemClipboard keeps its own copy of the PNG, which heldPng gives out for as long as this
 * program still owns the clipboard.
 */
#include "DesktopAdapters.h"

#include "DirectoryWatcher.h"
#include "FreedesktopTrash.h"
#include "SandboxPortals.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <canberra.h>

using namespace Qt::StringLiterals;

namespace glintfold {

std::unique_ptr<FolderWatch> SystemFolderWatching::watch(const QString& folder, const QStringList& files,
                                                         OnChange onChange) {
    return std::make_unique<DirectoryWatcher>(folder, files, std::move(onChange));
}

// True means only that there was a clipboard to give the data to. Bytes that do not decode are
// still offered as image/png, beside a null image.
bool SystemClipboard::setPng(const QByteArray& png) {
    auto* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    auto* data = new QMimeData;
    data->setData(u"image/png"_s, png);
    data->setImageData(QImage::fromData(png, "PNG"));
    // The clipboard takes ownership of data here, so it is not deleted in this class.
    clipboard->setMimeData(data);
    m_png = png;
    return true;
}

bool SystemClipboard::setText(const QString& text) {
    auto* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    // Text also makes this program the clipboard's owner; without the clearing, heldPng would go
    // on reporting the earlier PNG.
    m_png.clear();
    return true;
}

QByteArray SystemClipboard::heldPng() const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Once another program has taken the clipboard, m_png still holds the old bytes but an empty
    // array is returned, and ClipboardHandOver::keepOnQuit then starts no keeper.
    return clipboard && clipboard->ownsClipboard() ? m_png : QByteArray();
}

CanberraShutterSound::CanberraShutterSound() {
    // A failure is kept as a null context, which turns play() into a no-op and leaves the
    // destructor nothing to free.
    if (ca_context_create(&m_context) != CA_SUCCESS)
        m_context = nullptr;
}

CanberraShutterSound::~CanberraShutterSound() {
    if (m_context)
        ca_context_destroy(m_context);
}

void CanberraShutterSound::play() {
    if (!m_context)
        return;
    // Cancel finds the running sound by this id, so both calls must use the same one.
    constexpr uint32_t shutterId = 1;
    ca_context_cancel(m_context, shutterId); // rewinds a shutter still playing
    // Returns without waiting for the sound to end. The null pointer closes the property list.
    ca_context_play(m_context, shutterId, CA_PROP_EVENT_ID, "camera-shutter", CA_PROP_EVENT_DESCRIPTION,
                    "Screenshot taken", nullptr);
}

SystemFileManager::SystemFileManager()
    : SystemFileManager(
          QDBusConnection::sessionBus(), [](const QUrl& url) { QDesktopServices::openUrl(url); },
          revealTimeout, insideFlatpak()) {}

SystemFileManager::SystemFileManager(QDBusConnection bus, UrlOpener open, std::chrono::milliseconds timeout,
                                     bool sandboxed)
    : m_bus(std::move(bus))
    , m_open(std::move(open))
    , m_timeout(timeout)
    , m_sandboxed(sandboxed) {}

Result<TrashedFile, QString> SystemFileManager::moveToTrash(const QString& path) {
    // The sandbox's own trash folder is one no file manager shows.
    if (m_sandboxed) {
        const auto moved = trashThroughPortal(m_bus, path);
        if (!moved)
            return moved.error();
        // The portal's answer names no trashed entry, so that field stays empty; restoreFromTrash
        // asks restorable() before using it.
        return TrashedFile{path, {}};
    }
    const auto moved = FreedesktopTrash::forCurrentUser().moveToTrash(path);
    if (!moved)
        return moved.error().why;
    // Keeps both ends of the move, since restoring needs the trashed entry and the original path.
    return TrashedFile{path, moved.value()};
}

Result<Done, QString> SystemFileManager::restoreFromTrash(const TrashedFile& file) {
    if (!file.restorable())
        return u"휴지통에서 되돌릴 수 없는 파일입니다."_s;
    const auto restored = FreedesktopTrash::restore(file.trashed, file.original);
    if (!restored)
        return restored.error().why;
    return Done{};
}

void SystemFileManager::openFolder(const QString& path) {
    m_open(QUrl::fromLocalFile(path));
}

void SystemFileManager::openFile(const QString& path) {
    m_open(QUrl::fromLocalFile(path));
}

void SystemFileManager::revealFile(const QString& path) {
    // The fallback target: for /home/a/x.png it is /home/a, which opens without the file being
    // selected.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    // The opener is captured by copy, so the fallback does not depend on this object still
    // existing.
    if (m_sandboxed) // no file manager's name can be called from inside
        return revealThroughPortal(m_bus, path, [open = m_open, folder] { open(folder); });
    if (!m_bus.isConnected()) {
        m_open(folder);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
                                       u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    // ShowItems takes a list of URIs and a startup id; the empty string stands for no id.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Never on the window thread's time: a file manager that is slow to start would freeze the
    // captures meanwhile.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, int(m_timeout.count())));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [open = m_open, folder](QDBusPendingCallWatcher* done) {
                         done->deleteLater();
                         if (!done->isError())
                             return;
                         // A file manager that has the call but answers late still shows the file:
                         // opening the folder as well would show it twice.
                         const QDBusError::ErrorType error = done->error().type();
                         // An unknown service name fails at once and opens the folder; no answer
                         // within the default 25 s opens nothing.
                         if (error != QDBusError::NoReply && error != QDBusError::Timeout &&
                             error != QDBusError::TimedOut)
                             open(folder);
                     });
}

void SystemClock::after(std::chrono::milliseconds delay, QObject* context, std::function<void()> job) {
    // The job is dropped if context is destroyed before the delay has passed, so it may use what
    // context owns.
    QTimer::singleShot(delay, context, std::move(job));
}

} // namespace glintfold
