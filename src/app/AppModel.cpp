#include "AppModel.h"

#include "CaptureFolders.h"
#include "ImageWriter.h"
#include "PDFExporter.h"
#include "PermissionRecovery.h"
#include "ViewRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMetaMethod>
#include <QtConcurrent>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

std::optional<QString> storedString(const Preferences& prefs, const QString& key) {
    const QVariant v = prefs.value(key);
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

QString joined(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

// The effective capture folder of a settings record, for telling whether it changed.
QString effectiveFolder(const AppSettings& s) {
    return s.captureDirectoryPath();
}

QStringList idsOf(const QList<CaptureItem>& items) {
    QStringList ids;
    ids.reserve(items.size());
    for (const CaptureItem& item : items)
        ids.append(item.id());
    return ids;
}

} // namespace

AppModel::AppModel(SettingsStore& store, ScreenCapturing& capturer, const DesktopServices& desktop,
                   QString appVersion, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_desktop(desktop)
    , m_appVersion(std::move(appVersion))
    , m_service(capturer)
    , m_clipboardHotkeys(2, desktop.hotkeys)
    , m_hotkeys(1, desktop.hotkeys)
    , m_displays(DisplayInfo::current(desktop.displays)) {
    runLaunchBookkeeping();
    m_settings = m_store.load(); // the initial value: nothing is saved or registered yet
    // A desktop that binds the keys itself answers later, and may change its mind.
    connect(&desktop.hotkeys, &HotkeyBackend::registrationChanged, this,
            [this](std::uint32_t id, bool registered) {
                if (id == m_hotkeys.id() && m_hotkeyRegistered != registered) {
                    m_hotkeyRegistered = registered;
                    Q_EMIT hotkeyRegisteredChanged();
                } else if (id == m_clipboardHotkeys.id() && m_clipboardHotkeyRegistered != registered) {
                    m_clipboardHotkeyRegistered = registered;
                    Q_EMIT clipboardHotkeyRegisteredChanged();
                }
            });
    connect(&desktop.hotkeys, &HotkeyBackend::triggersChanged, this, &AppModel::hotkeyTriggersChanged);
    // Reading on other threads is shown a few times a second, not once per page from each thread.
    m_progressTimer.setInterval(200);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_searchDone)
            Q_EMIT searchChanged();
        if (m_exportDone)
            Q_EMIT exportProgressChanged();
        if (!m_searchDone && !m_exportDone)
            m_progressTimer.stop();
    });
}

AppModel::~AppModel() = default;

void AppModel::start() {
    const QPointer<AppModel> self(this);
    m_hotkeys.onFire = [self] {
        if (self)
            self->captureNow();
    };
    m_clipboardHotkeys.onFire = [self] {
        if (self)
            self->captureToClipboard();
    };
    registerHotkey();
    CaptureLibrary::removeLeftovers(m_settings.captureDirectoryPath());
    watchDirectory();
    reload();
}

// ---------------------------------------------------------------- state

void AppModel::setSettings(const AppSettings& settings) {
    const AppSettings old = m_settings;
    m_settings = settings;
    const SettingsFields changed = changedFields(old, m_settings);
    Q_EMIT settingsChanged(changed ? changed : allSettingsFields);
    settingsDidChange(old);
}

void AppModel::edit(const std::function<void(AppSettings&)>& change) {
    AppSettings s = m_settings;
    change(s);
    setSettings(s);
}

void AppModel::setSelection(const QSet<QString>& selection) {
    m_itemsModel.setSelection(selection);
    Q_EMIT selectionChanged();
}

void AppModel::setNotice(const Notice& notice) {
    m_notice = notice;
    Q_EMIT noticeChanged();
}

void AppModel::setPreviewID(const QString& id) {
    m_previewID = id;
    Q_EMIT previewIDChanged();
}

void AppModel::setDraggingID(const QString& id) {
    m_itemsModel.setDraggingID(id);
    Q_EMIT draggingIDChanged();
}

void AppModel::setItems(const QList<CaptureItem>& items) {
    if (!m_itemsModel.setItems(items))
        return; // the list it holds: nothing changes
    keepSelectionShown();
    Q_EMIT itemsChanged();
    // New or removed captures: the search looks again (cached text makes that quick).
    if (isFiltered())
        runSearch();
}

void AppModel::setFilter(std::optional<QSet<QString>> ids) {
    m_itemsModel.setFilter(std::move(ids));
    keepSelectionShown();
}

void AppModel::keepSelectionShown() {
    // The selection holds only what is shown: a command on it must not reach captures the user
    // cannot see.
    const std::optional<QSet<QString>>& shown = m_itemsModel.filter();
    if (!shown)
        return;
    QSet<QString> kept;
    for (const QString& id : selection())
        if (shown->contains(id))
            kept.insert(id);
    if (kept != selection())
        setSelection(kept);
}

void AppModel::setFolders(const QStringList& folders) {
    m_folders = folders;
    Q_EMIT foldersChanged();
}

void AppModel::setHasScreenPermission(bool value) {
    m_hasScreenPermission = value;
    Q_EMIT hasScreenPermissionChanged();
}

void AppModel::setPermissionNeedsReset(bool value) {
    m_permissionNeedsReset = value;
    Q_EMIT permissionNeedsResetChanged();
}

void AppModel::setExporting(bool value) {
    m_isExporting = value;
    Q_EMIT isExportingChanged();
}

void AppModel::setDisplays(const QList<DisplayInfo>& displays) {
    m_displays = displays;
    Q_EMIT displaysChanged();
}

std::optional<DisplayInfo> AppModel::fullScreenDisplay() const {
    if (!m_settings.fullScreenDisplay)
        return std::nullopt;
    for (const DisplayInfo& d : m_displays)
        if (d.uuid == *m_settings.fullScreenDisplay)
            return d;
    return std::nullopt;
}

void AppModel::setFullScreenDisplaySelection(const std::optional<QString>& uuid) {
    edit([&](AppSettings& s) { s.fullScreenDisplay = uuid; });
}

bool AppModel::isFullScreenDisplayMissing() const {
    return m_settings.fullScreenDisplay && !fullScreenDisplay();
}

QList<CaptureItem> AppModel::exportTargets() const {
    if (selection().isEmpty())
        return shownItems();
    QList<CaptureItem> targets;
    for (const CaptureItem& item : shownItems())
        if (selection().contains(item.id()))
            targets.append(item);
    return targets;
}

// ---------------------------------------------------------------- settings reaction

void AppModel::settingsDidChange(const AppSettings& old) {
    if (m_settings == old)
        return;
    if (const QString why = m_store.save(m_settings); !why.isEmpty()) {
        // Not stored: the windows go back to what is stored, so that none shows a change that the
        // next start would not have, and the user learns why.
        (void)m_store.save(old);
        const SettingsFields undone = changedFields(old, m_settings);
        m_settings = old;
        m_settingsStoreError = u"설정을 저장하지 못해 바꾸기 전으로 되돌렸습니다. "_s + why;
        Q_EMIT settingsChanged(undone);
        Q_EMIT settingsStoreErrorChanged();
        show(Notice::make(m_settingsStoreError, true));
        return;
    }
    if (!m_settingsStoreError.isEmpty()) {
        m_settingsStoreError.clear();
        Q_EMIT settingsStoreErrorChanged();
    }

    if (m_settings.hotkey != old.hotkey || m_settings.clipboardHotkey != old.clipboardHotkey)
        registerHotkey();
    if (m_settings.textRecognition != old.textRecognition) {
        runSearch(); // turned off: the filter goes
        Q_EMIT searchChanged();
    }

    if (m_settings.saveDirectoryPath != old.saveDirectoryPath && m_settings.subfolder &&
        m_settings.subfolder == old.subfolder) {
        // A new save folder with the old subfolder name: the subfolder belonged to the old one.
        AppSettings cleared = m_settings;
        cleared.subfolder.reset();
        setSettings(cleared);
        return;
    }

    if (effectiveFolder(m_settings) != effectiveFolder(old)) {
        setSelection({});
        watchDirectory();
        reload();
    }

    if (m_settings.mode == CaptureMode::region && old.mode != CaptureMode::region && !m_settings.region) {
        const QPointer<AppModel> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->beginRegionSelection();
            },
            Qt::QueuedConnection);
    }
}

void AppModel::watchDirectory() {
    const QString folder = saveDirectory();
    QDir().mkpath(folder); // a failure shows up at the next capture
    const QPointer<AppModel> self(this);
    m_watcher.reset(); // stop watching the old folder first
    m_watcher = m_desktop.folders.watch(folder, [self] {
        if (self)
            self->reload();
    });
}

void AppModel::registerHotkey() {
    m_hotkeyRegistered = m_hotkeys.registerHotkey(m_settings.hotkey);
    Q_EMIT hotkeyRegisteredChanged();
    m_clipboardHotkeyRegistered = m_clipboardHotkeys.registerHotkey(m_settings.clipboardHotkey);
    Q_EMIT clipboardHotkeyRegisteredChanged();
}

// ---------------------------------------------------------------- captures

bool AppModel::passesCaptureGate() {
    if (m_desktop.regionSelector.isSelecting())
        return false;
    if (m_settings.mode == CaptureMode::region && !m_settings.region) {
        beginRegionSelection();
        return false;
    }
    return true;
}

bool AppModel::captureNow(CaptureDone done) {
    if (!passesCaptureGate())
        return false;
    const AppSettings copy = m_settings;
    m_service.capture(copy).then(this, [this, copy, done](const CaptureService::FileResult& result) {
        if (done)
            done(result);
        if (!result.ok())
            return captureFailed(result.error());
        const QString& path = result.value();
        refreshPermission();
        reload();
        Q_EMIT captured();
        using Copy = ViewRules::AlsoCopied;
        const Copy copied =
            !copy.copyToClipboardOnCapture ? Copy::no : (copyImageFile(path) ? Copy::copied : Copy::failed);
        if (copy.playSound)
            m_desktop.sound.play();
        // A copy that failed is said whatever the preview setting: the user would paste something else.
        if (copy.showPreviewAfterCapture || copied == Copy::failed) {
            const auto text = ViewRules::capturedToast(QFileInfo(path).fileName(), items().size(), copied,
                                                       m_desktop.clipboard.lastError());
            m_desktop.toast.show(text.title, text.subtitle, QImage(path), copied == Copy::failed);
        }
    });
    return true;
}

bool AppModel::captureToClipboard(CaptureDone done) {
    if (!passesCaptureGate())
        return false;
    const AppSettings copy = m_settings;
    m_service.captureImage(copy).then(this, [this, copy, done](const CaptureOutcome& result) {
        const auto fail = [&](const CaptureError& error) {
            if (done)
                done(error);
            captureFailed(error);
        };
        if (!result.ok())
            return fail(result.error());
        const CapturedImage& captured = result.value();
        const auto png = ImageWriter::encode(captured.image, ImageFormat::png, captured.scale * 72, 0.9);
        if (!png.ok())
            return fail(CaptureError::captureFailed(u"이미지 인코딩 실패"_s));
        if (!m_desktop.clipboard.setPng(png.value())) {
            // Said whatever the preview setting: otherwise the user pastes something else unknowing.
            const QString why = m_desktop.clipboard.lastError();
            if (done)
                done(CaptureError::copyFailed(why));
            const auto text = ViewRules::copyFailedToast(why);
            m_desktop.toast.show(text.title, text.subtitle, QImage(), true);
            return;
        }
        if (done)
            done(QString());
        refreshPermission();
        Q_EMIT this->captured();
        if (copy.playSound)
            m_desktop.sound.play();
        if (copy.showPreviewAfterCapture) {
            const double scale = captured.scale > 0 ? captured.scale : 1.0;
            QImage shown = captured.image;
            shown.setDevicePixelRatio(scale);
            const auto text =
                ViewRules::copiedToast(captured.image.width() / scale, captured.image.height() / scale);
            m_desktop.toast.show(text.title, text.subtitle, shown, false);
        }
    });
    return true;
}

bool AppModel::copyImageFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (QFileInfo(path).suffix().toLower() != u"png"_s) {
        const QImage image = QImage::fromData(bytes);
        if (image.isNull())
            return false;
        const auto png = ImageWriter::encode(image, ImageFormat::png, 72, 0.9);
        if (!png.ok())
            return false;
        bytes = png.value();
    }
    return m_desktop.clipboard.setPng(bytes);
}

void AppModel::captureFailed(const CaptureError& error) {
    refreshPermission();
    const auto text = ViewRules::captureFailedToast(error.errorDescription());
    m_desktop.toast.show(text.title, text.subtitle, QImage(), true);
    if (error.kind() == CaptureError::Kind::permissionDenied)
        Q_EMIT needsLibrary();
}

void AppModel::useFullScreen(const std::optional<QString>& display) {
    edit([&](AppSettings& s) {
        s.mode = CaptureMode::fullScreen;
        s.fullScreenDisplay = display;
    });
}

void AppModel::beginRegionSelection() {
    if (m_desktop.regionSelector.isSelecting())
        return;
    Q_EMIT regionSelectionActiveChanged(true);
    const QPointer<AppModel> self(this);
    m_desktop.regionSelector.begin(m_settings.region, [self](std::optional<CaptureRegion> region) {
        if (!self)
            return;
        Q_EMIT self->regionSelectionActiveChanged(false);
        if (!region)
            return;
        // The region first, then the mode: when the mode changes a region is already set, so the
        // settings reaction does not open the overlay again.
        AppSettings withRegion = self->m_settings;
        withRegion.region = region;
        self->setSettings(withRegion);
        AppSettings inRegionMode = self->m_settings;
        inRegionMode.mode = CaptureMode::region;
        self->setSettings(inRegionMode);
        const auto text =
            ViewRules::regionSetToast(region->rect.width(), region->rect.height(), self->m_settings.hotkey);
        self->m_desktop.toast.show(text.title, text.subtitle, QImage(), false);
    });
}

void AppModel::show(const Notice& notice) {
    setNotice(notice);
    const QUuid id = notice.id;
    m_desktop.clock.after(noticeLifetime, this, [this, id] {
        if (m_notice.id == id)
            setNotice(Notice{});
    });
}

// ---------------------------------------------------------------- library

void AppModel::reload() {
    if (!draggingID().isNull())
        return; // a drag is rearranging items in memory
    const QList<CaptureItem> listed = CaptureLibrary::items(saveDirectory());
    setItems(listed);
    if (ViewRules::ToastText problem = ViewRules::folderProblem(saveDirectory());
        problem != m_folderProblem) {
        m_folderProblem = std::move(problem);
        Q_EMIT folderProblemChanged();
    }
    const QStringList names = CaptureFolders::list(m_settings.saveDirectoryPath);
    if (names != m_folders)
        setFolders(names);

    QSet<QString> ids;
    ids.reserve(listed.size());
    for (const CaptureItem& item : listed)
        ids.insert(item.id());
    if (!ids.contains(selection())) {
        QSet<QString> kept = selection();
        kept.intersect(ids);
        setSelection(kept);
    }
    if (!m_previewID.isNull() && !ids.contains(m_previewID))
        setPreviewID({});
}

void AppModel::refreshDisplays() {
    const QList<DisplayInfo> current = DisplayInfo::current(m_desktop.displays);
    if (current != m_displays)
        setDisplays(current);
}

void AppModel::selectFolder(const std::optional<QString>& name) {
    edit([&](AppSettings& s) { s.subfolder = name; });
}

void AppModel::promptNewFolder() {
    const QPointer<AppModel> self(this);
    m_desktop.dialogs.askNewFolderName(m_desktop.clock.now().toString(u"yyyy-MM-dd HHmm"_s),
                                       [self](std::optional<QString> name) {
                                           if (self && name)
                                               self->createFolder(*name);
                                       });
}

void AppModel::createFolder(const QString& name) {
    const QString root = m_settings.saveDirectoryPath;
    if (!QDir().mkpath(root)) {
        show(Notice::make(CaptureError::cannotCreateDirectory(root).errorDescription(), true));
        return;
    }
    const auto created = CaptureFolders::create(name, root);
    if (!created.ok()) {
        show(Notice::make(created.error().errorDescription(), true));
        return;
    }
    if (m_settings.subfolder == created.value()) {
        reload();
        return;
    }
    selectFolder(created.value());
}

void AppModel::chooseSaveDirectory() {
    const QPointer<AppModel> self(this);
    m_desktop.dialogs.chooseFolder(m_settings.saveDirectoryPath, [self](std::optional<QString> path) {
        if (!self || !path)
            return;
        self->edit([&](AppSettings& s) { s.saveDirectoryPath = *path; });
    });
}

void AppModel::openSaveDirectory() {
    QDir().mkpath(saveDirectory()); // a failure is ignored: the request is made anyway
    m_desktop.files.openFolder(saveDirectory());
}

void AppModel::click(const QString& id, ClickModifiers modifiers) {
    if (modifiers & Ctrl) {
        QSet<QString> s = selection();
        if (!s.remove(id))
            s.insert(id);
        setSelection(s);
        m_selectionAnchor = id;
        return;
    }
    if ((modifiers & Shift) && m_selectionAnchor) {
        const QStringList order = idsOf(shownItems());
        const qsizetype a = order.indexOf(*m_selectionAnchor), b = order.indexOf(id);
        if (a >= 0 && b >= 0) {
            const QStringList range = order.mid(std::min(a, b), std::abs(a - b) + 1);
            setSelection(QSet<QString>(range.begin(), range.end()));
            return;
        }
    }
    setSelection({id});
    m_selectionAnchor = id;
}

void AppModel::selectAll() {
    const QStringList order = idsOf(shownItems());
    setSelection(QSet<QString>(order.begin(), order.end()));
}

void AppModel::trashSelected() {
    QList<CaptureItem> targets;
    for (const CaptureItem& item : items())
        if (selection().contains(item.id()))
            targets.append(item);
    if (targets.isEmpty())
        return;
    int failures = 0;
    QStringList whys;
    for (const CaptureItem& item : targets) {
        const auto moved = m_desktop.files.moveToTrash(item.path);
        if (!moved) {
            ++failures;
            if (!whys.contains(moved.error()))
                whys.append(moved.error());
        }
    }
    setSelection({});
    reload();
    persistOrder();
    if (failures > 0)
        show(Notice::make(
            QString::number(failures) + u"장을 휴지통으로 옮기지 못했습니다: "_s + whys.join(u' '), true));
    else
        show(Notice::make(QString::number(targets.size()) + u"장을 휴지통으로 옮겼습니다"_s, false));
}

QStringList AppModel::currentOrder() const {
    return idsOf(items());
}

void AppModel::applyOrder(const QStringList& order, bool persist) {
    QList<CaptureItem> ordered;
    ordered.reserve(order.size());
    for (const QString& id : order)
        ordered.append(CaptureItem{joined(saveDirectory(), id)});
    setItems(ordered);
    if (persist)
        persistOrder();
}

void AppModel::persistOrder() {
    const auto saved = CaptureLibrary::saveOrder(currentOrder(), saveDirectory());
    if (!saved.ok())
        show(Notice::make(u"순서를 저장하지 못했습니다: "_s + saved.error().description(), true));
}

void AppModel::dragReposition(const QString& dragged, const QString& over) {
    if (reorderingRests())
        return;
    applyOrder(CaptureLibrary::reposition(dragged, over, currentOrder()), false);
}

void AppModel::shiftSelection(int by) {
    if (reorderingRests())
        return;
    applyOrder(CaptureLibrary::shift(selection(), by, currentOrder()), true);
}

void AppModel::moveSelection(bool toFront) {
    if (reorderingRests())
        return;
    const QStringList order = currentOrder();
    std::optional<QString> before;
    if (toFront) {
        // Before the first unselected capture; with everything selected there is none and nothing moves.
        const auto firstUnselected = std::find_if(
            order.begin(), order.end(), [this](const QString& id) { return !selection().contains(id); });
        if (firstUnselected != order.end())
            before = *firstUnselected;
    }
    applyOrder(CaptureLibrary::move(selection(), before, order), true);
}

void AppModel::sortByName(bool descending) {
    if (reorderingRests())
        return;
    QStringList sorted = CaptureLibrary::naturalSorted(currentOrder());
    if (descending)
        std::reverse(sorted.begin(), sorted.end());
    applyOrder(sorted, true);
}

void AppModel::reverseOrder() {
    if (reorderingRests())
        return;
    QStringList order = currentOrder();
    std::reverse(order.begin(), order.end());
    applyOrder(order, true);
}

void AppModel::exportPdf() {
    const QList<CaptureItem> targets = exportTargets();
    if (targets.isEmpty() || m_isExporting)
        return;
    const QString proposed = u"Glintfold-"_s + m_desktop.clock.now().toString(u"yyyyMMdd-HHmm"_s) + u".pdf"_s;
    const QPointer<AppModel> self(this);
    m_desktop.dialogs.choosePdfDestination(
        saveDirectory(), proposed, [self, targets](std::optional<QString> dest) {
            if (!self || !dest || self->m_isExporting)
                return;
            self->setExporting(true);
            QStringList paths;
            for (const CaptureItem& item : targets)
                paths.append(item.path);
            const QString destination = *dest;
            const PDFPageMode mode = self->m_settings.pdfPageMode;
            const bool searchable = self->m_settings.searchablePdf && self->readsText();
            const TextIndex index = self->m_text.index;
            const MakeRecognizer make = self->m_text.makeRecognizer;
            std::shared_ptr<std::atomic<double>> reading;
            if (searchable) {
                reading = self->m_exportDone = std::make_shared<std::atomic<double>>(0);
                self->m_exportTotal = int(paths.size());
                self->m_progressTimer.start();
                Q_EMIT self->exportProgressChanged();
            }
            QtConcurrent::run([paths, destination, mode, searchable, index, make, reading] {
                // Pages not read yet are read first: the document is written once, whole.
                PDFExporter::PageTexts texts;
                if (searchable) {
                    const auto pages =
                        readTexts(paths, index, make, [reading](ReadingProgress p) { *reading = p.done; });
                    for (qsizetype i = 0; i < paths.size(); ++i)
                        if (pages[i])
                            texts.insert(paths[i], *pages[i]);
                }
                return PDFExporter::exportPdf(paths, destination, mode, searchable ? &texts : nullptr);
            }).then(self.data(), [self, destination](const Result<PDFExportResult, PDFExportError>& result) {
                self->m_exportDone.reset();
                Q_EMIT self->exportProgressChanged();
                self->setExporting(false);
                if (!result.ok()) {
                    self->show(Notice::make(result.error().errorDescription(), true));
                    return;
                }
                self->show(Notice::make(ViewRules::exportedNotice(result.value()), false, destination));
            });
        });
}

// ---------------------------------------------------------------- text

void AppModel::copyRecognizedText(const QString& id) {
    const CaptureItem* item = m_itemsModel.shownItem(id);
    if (!item)
        return;
    if (!m_text.modelsInstalled) {
        show(Notice::make(u"글자 인식 데이터가 없어 글자를 복사할 수 없습니다. "_s + missingModelsHint(),
                          true));
        return;
    }
    const QString path = item->path;
    const TextIndex index = m_text.index;
    const MakeRecognizer make = m_text.makeRecognizer;
    QtConcurrent::run([path, index, make] {
        std::unique_ptr<TextRecognizer> recognizer;
        const std::optional<RecognizedPage> page = index.text(path, [&]() -> TextRecognizer* {
            if (!recognizer && make)
                recognizer = make();
            return recognizer.get();
        });
        return page ? page->text() : QString();
    }).then(this, [this](const QString& text) {
        if (text.isEmpty()) {
            show(Notice::make(u"이 캡처에서 읽어 낸 글자가 없습니다"_s, true));
        } else if (!m_desktop.clipboard.setText(text)) {
            const QString why = m_desktop.clipboard.lastError();
            show(Notice::make(
                u"클립보드에 복사하지 못했습니다"_s + (why.isEmpty() ? QString() : u": "_s + why), true));
        } else {
            show(Notice::make(u"캡처의 글자를 클립보드에 복사했습니다"_s, false));
        }
    });
}

void AppModel::setTextReading(TextReading reading) {
    m_text = std::move(reading);
    Q_EMIT searchChanged();
}

void AppModel::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchChanged();
    runSearch();
}

void AppModel::runSearch() {
    if (TextSearch(m_searchText).isEmpty() || !readsText()) {
        m_searchAgain = false;
        if (isFiltered()) {
            m_searchUnread = 0;
            setFilter(std::nullopt);
            Q_EMIT searchChanged();
        }
        return;
    }
    // One search at a time: two would read the same new captures twice.
    if (m_searchRunning) {
        m_searchAgain = true;
        return;
    }
    m_searchRunning = true;
    const QStringList ids = currentOrder();
    QStringList paths;
    for (const CaptureItem& item : items())
        paths.append(item.path);
    const QString query = m_searchText;
    const TextIndex index = m_text.index;
    const MakeRecognizer make = m_text.makeRecognizer;
    auto done = m_searchDone = std::make_shared<std::atomic<double>>(0);
    m_searchTotal = int(paths.size());
    m_progressTimer.start();
    QtConcurrent::run([paths, query, index, make, done] {
        return searchCaptures(paths, query, index, make, [done](ReadingProgress p) { *done = p.done; });
    }).then(this, [this, paths, ids, query](const SearchResult& result) {
        m_searchRunning = false;
        m_searchDone.reset();
        if (std::exchange(m_searchAgain, false) || query != m_searchText) {
            runSearch();
            return;
        }
        if (TextSearch(m_searchText).isEmpty() || !readsText())
            return;
        QSet<QString> found;
        const QSet<QString> matched(result.found.begin(), result.found.end());
        for (qsizetype i = 0; i < paths.size(); ++i)
            if (matched.contains(paths[i]))
                found.insert(ids[i]);
        m_searchUnread = result.unread;
        setFilter(std::move(found));
        Q_EMIT searchChanged();
    });
}

std::optional<Progress> AppModel::searchProgress() const {
    if (!m_searchDone)
        return std::nullopt;
    return Progress{m_searchDone->load(), m_searchTotal};
}

std::optional<Progress> AppModel::exportReading() const {
    if (!m_exportDone)
        return std::nullopt;
    return Progress{m_exportDone->load(), m_exportTotal};
}

std::pair<QSize, QList<QRect>> AppModel::searchMatches(const QString& path) const {
    const TextSearch search(m_searchText);
    if (!isFiltered() || search.isEmpty())
        return {};
    const std::optional<RecognizedPage> page = m_text.index.cached(path);
    if (!page)
        return {};
    QList<QRect> boxes;
    for (const int i : search.matchingWords(page->words))
        boxes.append(page->words[i].box);
    return {page->size, boxes};
}

// ---------------------------------------------------------------- permission

void AppModel::runLaunchBookkeeping() {
    Preferences& prefs = m_store.defaults();
    const bool launchedBefore = prefs.flag(didLaunchBeforeKey);
    const auto lastVersion = storedString(prefs, lastLaunchedVersionKey);
    const auto grantedVersion = storedString(prefs, permissionGrantedVersionKey);
    // Only where a permission goes with the program's build can an update have lost it.
    if (!m_desktop.permission.lostByUpdates())
        prefs.remove(permissionResetPendingKey);
    else if (PermissionRecovery::becamePending(launchedBefore, lastVersion, grantedVersion, m_appVersion))
        prefs.setValue(permissionResetPendingKey, true);
    prefs.setValue(lastLaunchedVersionKey, m_appVersion);
    const bool granted = m_desktop.permission.check();
    if (granted) {
        prefs.setValue(permissionGrantedVersionKey, m_appVersion);
        prefs.remove(permissionResetPendingKey);
    }
    m_hasScreenPermission = granted;
    m_permissionRefusal = m_desktop.permission.refusal();
    m_permissionNeedsReset = prefs.flag(permissionResetPendingKey);
}

void AppModel::refreshPermission() {
    const bool granted = m_desktop.permission.check();
    const ScreenPermission::Refusal refusal = m_desktop.permission.refusal();
    if (refusal != m_permissionRefusal) {
        m_permissionRefusal = refusal;
        if (granted == m_hasScreenPermission)
            Q_EMIT hasScreenPermissionChanged(); // the same answer for another reason
    }
    if (granted != m_hasScreenPermission)
        setHasScreenPermission(granted);
    if (granted)
        markPermissionGranted();
}

void AppModel::markPermissionGranted() {
    m_store.defaults().setValue(permissionGrantedVersionKey, m_appVersion);
    m_store.defaults().remove(permissionResetPendingKey);
    if (m_permissionNeedsReset)
        setPermissionNeedsReset(false);
}

void AppModel::requestPermission() {
    if (!m_desktop.permission.request())
        m_desktop.permission.openSettings();
    refreshPermission();
}

void AppModel::clearRefusalAndAsk() {
    if (!m_desktop.permission.resetRecord())
        show(Notice::make(u"거부한 기록을 지우지 못했습니다. "_s + permissionPlace() +
                              u"에서 Glintfold를 허용해 주세요."_s,
                          true));
    requestPermission();
}

void AppModel::resetPermissionAndRequestAgain() {
    if (m_desktop.permission.resetRecord()) {
        m_store.defaults().remove(permissionResetPendingKey);
        setPermissionNeedsReset(false);
        if (isSignalConnected(QMetaMethod::fromSignal(&AppModel::relaunchForPermission))) {
            Q_EMIT relaunchForPermission();
            return;
        }
        requestPermission();
        return;
    }
    show(Notice::make(u"권한 기록을 지우지 못했습니다. "_s + permissionPlace() +
                          u"에서 Glintfold의 권한을 지운 뒤 다시 허용해 주세요."_s,
                      true));
    requestPermission();
}

} // namespace glintfold
