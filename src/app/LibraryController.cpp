/*
 * Keeps the item model in step with a folder on disk and carries out the commands on its captures.
 * News of changes comes from the folder's watch and from added(), is gathered on one single-shot
 * timer and ends in reload(), which lists the folder and drops selected or previewed ids that are
 * gone. Ids are file names, and commands that change the order write it to the folder, because the
 * next listing takes it from there. While a drag is under way the list is not reloaded, and while
 * a filter is set the reordering commands do nothing. Watching and listing begin with start().
 */
#include "LibraryController.h"

#include "CaptureError.h"
#include "CaptureFolders.h"
#include "CaptureLibrary.h"
#include "FileWriting.h"
#include "ImageLoading.h"
#include "ImageWriter.h"
#include "Parallel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// The files a command on several captures could not handle: how many, and each reason once.
struct Failures {
    int count = 0;
    QStringList whys;
    void add(const QString& why) {
        ++count;
        // Three files refused for the same reason count as 3 but give the reason once.
        if (!whys.contains(why))
            whys.append(why);
    }
    // "N장을 …지 못했습니다: why why".
    [[nodiscard]] QString said(const QString& what) const {
        return QString::number(count) + what + u": "_s + whys.join(u' ');
    }
};

QStringList idsOf(const QList<CaptureItem>& items) {
    QStringList ids;
    ids.reserve(items.size());
    for (const CaptureItem& item : items)
        ids.append(item.id());
    return ids;
}

} // namespace

LibraryController::LibraryController(SettingsController& settings, const DesktopServices& desktop,
                                     NoticeBoard& notices, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_desktop(desktop)
    , m_notices(notices) {
    m_reloadSoon.setSingleShot(true);
    m_reloadSoon.setInterval(reloadAfterMs);
    connect(&m_reloadSoon, &QTimer::timeout, this, &LibraryController::reload);
}

LibraryController::~LibraryController() = default;

// Leftovers go before the watch exists, so it has no removal of theirs to tell of. The watch is
// set before the listing, so that a file written in between is not missed by both.
void LibraryController::start() {
    CaptureLibrary::removeLeftovers(saveDirectory());
    watchDirectory();
    reload();
}

// The settings must name the new folder already, since saveDirectory() reads them at each call.
// The selection is cleared rather than left to reload(), because ids are bare file names: a
// capture of the same name in the new folder would stay selected.
void LibraryController::folderChanged() {
    setSelection({});
    setLastTrash({}); // its places were in the other folder's order
    watchDirectory();
    reload();
}

void LibraryController::watchDirectory() {
    const QString folder = saveDirectory();
    QDir().mkpath(folder); // a failure shows up at the next capture
    // The callback holds a guarded pointer, which turns null when the controller is destroyed, so
    // a late call does nothing.
    const QPointer<LibraryController> self(this);
    m_watcher.reset(); // stop watching the old folder first
    m_watcher = m_desktop.folders.watch(folder, {CaptureLibrary::orderFileName},
                                        [self](const std::optional<QStringList>& appeared) {
                                            if (self)
                                                self->watchTold(appeared);
                                        });
    // Told once in the controller's life, not again at each change of folder.
    if (m_watcher && m_watcher->polling() && !m_toldPolling) {
        m_toldPolling = true;
        m_notices.tell(
            u"시스템의 파일 변경 알림이 모두 쓰이고 있어, 보관함 폴더를 2초마다 다시 확인합니다."_s);
    }
}

// ---------------------------------------------------------------- state

QStringList LibraryController::currentOrder() const {
    // Taken from all items, hidden ones included, so an order saved under a filter still names
    // every capture.
    return idsOf(items());
}

// Emits even when the set is the same; keepSelectionShown() and reload() compare first to avoid a
// needless signal.
void LibraryController::setSelection(const QSet<QString>& selection) {
    m_itemsModel.setSelection(selection);
    Q_EMIT selectionChanged();
}

void LibraryController::setPreviewID(const QString& id) {
    m_previewID = id;
    Q_EMIT previewIDChanged();
}

// While the id is not null, reload() returns early and added() does not touch the list. Whoever
// sets it has to set it back to a null string when the drag ends, or the library stops following
// the folder.
void LibraryController::setDraggingID(const QString& id) {
    m_itemsModel.setDraggingID(id);
    Q_EMIT draggingIDChanged();
}

void LibraryController::setItems(const QList<CaptureItem>& items) {
    if (!m_itemsModel.setItems(items))
        return; // the list it holds: nothing changes
    keepSelectionShown();
    Q_EMIT itemsChanged();
}

// Emits no itemsChanged(): items() stays the same, and only what is shown of it changes.
void LibraryController::setFilter(std::optional<QSet<QString>> ids) {
    m_itemsModel.setFilter(std::move(ids));
    keepSelectionShown();
}

void LibraryController::keepSelectionShown() {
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

QList<CaptureItem> LibraryController::exportTargets() const {
    if (selection().isEmpty())
        return shownItems();
    // Goes through the shown items rather than the selection, because a QSet has no order and the
    // targets must come in library order.
    QList<CaptureItem> targets;
    for (const CaptureItem& item : shownItems())
        if (selection().contains(item.id()))
            targets.append(item);
    return targets;
}

// ---------------------------------------------------------------- folders

void LibraryController::watchTold(const std::optional<QStringList>& appeared) {
    // Only captures already shown were written (ours, just added; or one replaced under its name):
    // what they show is told again, and the folder is not listed for them.
    if (appeared && !appeared->isEmpty() &&
        std::ranges::all_of(*appeared, [this](const QString& name) { return m_itemsModel.holds(name); })) {
        m_itemsModel.refreshStamps();
        return;
    }
    const bool pending = m_reloadSoon.isActive();
    // While the timer runs, an empty m_reloadFor means that a full listing is due, and names told
    // later must not narrow it. For example, "a.png" and then "b.png" give both names; a change
    // without names then clears them, and a following "c.png" leaves them cleared.
    if (!appeared)
        m_reloadFor.reset(); // anything may have changed: the folder is listed
    else if (!pending || m_reloadFor)
        m_reloadFor =
            (pending ? *m_reloadFor : QSet<QString>()) + QSet<QString>(appeared->begin(), appeared->end());
    // A running timer is not started again, as that would push the listing back with each change.
    // Changes at 0, 15 and 30 ms give one listing at about 40 ms.
    if (!pending)
        m_reloadSoon.start();
}

void LibraryController::scheduleReload() {
    // With no names kept, added() cannot call this listing off.
    m_reloadFor.reset();
    if (!m_reloadSoon.isActive())
        m_reloadSoon.start();
}

void LibraryController::added(const QString& path) {
    // A watch tells of the file (and of anything else that changed) by itself; one that only looks
    // now and then, or none, would tell late or never.
    if (!m_watcher || m_watcher->polling())
        scheduleReload();
    const QFileInfo file(path);
    // During a drag the list is being rearranged in memory, and a capture written to another
    // folder does not belong in it.
    if (!draggingID().isNull() || file.absolutePath() != QDir(saveDirectory()).absolutePath())
        return;
    if (m_itemsModel.append(CaptureItem{file.absoluteFilePath()})) {
        keepSelectionShown();
        Q_EMIT itemsChanged();
    }
    // The watch may have told of the file before the capture came back: a listing it asked for only
    // for names known now is not needed.
    if (m_reloadSoon.isActive() && m_reloadFor &&
        std::ranges::all_of(*m_reloadFor, [this](const QString& name) { return m_itemsModel.holds(name); })) {
        m_reloadSoon.stop();
        m_reloadFor.reset();
        // The listing called off here would have refreshed the stamps, so that is done in its
        // place.
        m_itemsModel.refreshStamps();
    }
}

void LibraryController::copyImage(const QString& id) {
    const CaptureItem* item = m_itemsModel.shownItem(id);
    if (!item)
        return;
    // The path is copied because item points into the model's list, which may change before the
    // job runs.
    const QString path = item->path;
    // The job works on its own copy of the path and touches no member. Its continuation is given
    // this object as context and so runs in this object's thread, where the clipboard and the
    // notices are used.
    QtConcurrent::run(&Parallel::longJobs(), [path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = file.readAll();
        // The content decides, not the file name: bytes that begin with the PNG signature are
        // passed on as they are, without encoding them again.
        if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
            return bytes;
        // Decoded under the program's bound on a picture's size, as every picture from disk is.
        const QImage image = ImageLoading::read(path);
        if (image.isNull())
            return std::nullopt;
        // Dots per metre times 0.0254 gives dots per inch: 3780 becomes about 96.
        auto png = ImageWriter::encode(image, ImageFormat::png, image.dotsPerMeterX() * 0.0254, 0.9);
        return png ? std::optional<QByteArray>(png.value()) : std::nullopt;
    }).then(this, [this, name = QFileInfo(path).fileName()](const std::optional<QByteArray>& png) {
        if (!png) {
            m_notices.warn(u"이미지를 읽지 못해 복사하지 못했습니다: "_s + name);
        } else if (!m_desktop.clipboard.setPng(*png)) {
            m_notices.warn(ViewRules::copyFailedNotice(m_desktop.clipboard.lastError()));
        } else {
            m_notices.tell(u"이미지를 클립보드에 복사했습니다"_s);
        }
    });
}

void LibraryController::reload() {
    // This listing answers for the one that was waiting, so the timer and its names are dropped
    // first.
    m_reloadSoon.stop();
    m_reloadFor.reset();
    if (!draggingID().isNull())
        return; // a drag is rearranging items in memory
    QStringList unnamed;
    const QList<CaptureItem> listed = CaptureLibrary::items(saveDirectory(), &unnamed);
    setItems(listed);
    m_itemsModel.refreshStamps(); // a file may have been replaced under its name
    // Told only when the set of left-out names differs from the last one told, not at each reload.
    if (unnamed != m_unnamed) {
        m_unnamed = unnamed;
        if (!unnamed.isEmpty())
            m_notices.tell(
                u"이름이 UTF-8이 아닌 이미지 %1장은 보관함에 보이지 않습니다. 파일 관리자에서 이름을 바꿔 주세요: %2"_s
                    .arg(unnamed.size())
                    .arg(unnamed.join(u", "_s)));
    }
    if (ViewRules::ToastText problem = ViewRules::folderProblem(saveDirectory());
        problem != m_folderProblem) {
        m_folderProblem = std::move(problem);
        Q_EMIT folderProblemChanged();
    }
    // Subfolders are listed from the root in the settings, not from saveDirectory(), which may
    // itself be one of them.
    const QStringList names = CaptureFolders::list(m_settings.settings().saveDirectoryPath);
    if (names != m_folders) {
        m_folders = names;
        Q_EMIT foldersChanged();
    }

    QSet<QString> ids;
    ids.reserve(listed.size());
    for (const CaptureItem& item : listed)
        ids.insert(item.id());
    // Given a set, QSet::contains asks whether all of it is there, so the selection is set again
    // only when something has gone. With a and b selected and b deleted, a stays selected.
    if (!ids.contains(selection())) {
        QSet<QString> kept = selection();
        kept.intersect(ids);
        setSelection(kept);
    }
    if (!m_previewID.isNull() && !ids.contains(m_previewID))
        setPreviewID({});
}

void LibraryController::selectFolder(const std::optional<QString>& name) {
    m_settings.edit([&](AppSettings& s) { s.subfolder = name; });
}

void LibraryController::promptNewFolder() {
    const QPointer<LibraryController> self(this);
    // The suggested name writes the time without a colon, so 09:05 ends it as "0905". An answer
    // without a name creates nothing.
    m_desktop.dialogs.askNewFolderName(m_desktop.clock.now().toString(u"yyyy-MM-dd HHmm"_s),
                                       [self](std::optional<QString> name) {
                                           if (self && name)
                                               self->createFolder(*name);
                                       });
}

void LibraryController::createFolder(const QString& name) {
    const QString root = m_settings.settings().saveDirectoryPath;
    // The root has to exist before a subfolder can be made in it; 0 means that it does.
    if (const int error = FileWriting::makeFolders(root)) {
        m_notices.warn(CaptureError::cannotCreateDirectory(root, error).errorDescription());
        return;
    }
    const auto created = CaptureFolders::create(name, root);
    if (!created.ok()) {
        m_notices.warn(created.error().errorDescription());
        return;
    }
    // The setting already names this folder, as when it was deleted and is now made again, so
    // selecting it would change nothing. The listing is asked for directly.
    if (m_settings.settings().subfolder == created.value()) {
        reload();
        return;
    }
    selectFolder(created.value());
}

void LibraryController::chooseSaveDirectory() {
    const QPointer<LibraryController> self(this);
    m_desktop.dialogs.chooseFolder(
        m_settings.settings().saveDirectoryPath, [self](std::optional<QString> path) {
            if (self && path)
                self->m_settings.edit([&](AppSettings& s) { s.saveDirectoryPath = *path; });
        });
}

void LibraryController::openSaveDirectory() {
    QDir().mkpath(saveDirectory()); // a failure is ignored: the request is made anyway
    m_desktop.files.openFolder(saveDirectory());
}

// ---------------------------------------------------------------- selection

void LibraryController::click(const QString& id, ClickModifiers modifiers) {
    // Tested before Shift, so Ctrl wins when both are held. remove() tells whether the id was
    // selected, which makes this a toggle.
    if (modifiers & Ctrl) {
        QSet<QString> s = selection();
        if (!s.remove(id))
            s.insert(id);
        setSelection(s);
        m_selectionAnchor = id;
        return;
    }
    if ((modifiers & Shift) && m_selectionAnchor) {
        const QStringList& order = m_itemsModel.ids();
        const qsizetype a = order.indexOf(*m_selectionAnchor), b = order.indexOf(id);
        // An anchor or a clicked id that is no longer in the list gives -1; the click then counts
        // as a plain one and sets a new anchor.
        if (a >= 0 && b >= 0) {
            // Both ends are included, in either direction: anchor at 4 and click at 1 give mid(1,
            // 4), the places 1 to 4. The anchor stays, so the next Shift-click extends from the
            // same capture.
            const QStringList range = order.mid(std::min(a, b), std::abs(a - b) + 1);
            setSelection(QSet<QString>(range.begin(), range.end()));
            return;
        }
    }
    setSelection({id});
    m_selectionAnchor = id;
}

void LibraryController::selectAll() {
    const QStringList& order = m_itemsModel.ids();
    setSelection(QSet<QString>(order.begin(), order.end()));
}

void LibraryController::trashSelected() {
    // The items are the order: a capture's place is its index among them.
    QList<TrashedCapture> targets;
    // Places are noted before anything moves, so they all refer to the same full order, which
    // undoTrash() relies on.
    for (qsizetype place = 0; place < items().size(); ++place)
        if (selection().contains(items()[place].id()))
            targets.append({TrashedFile{items()[place].path, {}}, place});
    if (targets.isEmpty())
        return;
    Failures failures;
    QList<TrashedCapture> trashed; // in the order's sequence, as the targets are
    for (const TrashedCapture& target : std::as_const(targets)) {
        const auto moved = m_desktop.files.moveToTrash(target.file.original);
        if (!moved) {
            failures.add(moved.error());
        } else if (moved.value().restorable()) {
            // Files moved without a way back are left out, so undo covers only what can be
            // restored.
            trashed.append({moved.value(), target.place});
        }
    }
    // The order of these steps matters: reload() takes the moved files out of the items,
    // persistOrder() then saves what is left, and setLastTrash() has to come before canUndoTrash()
    // is asked for the notice.
    setSelection({});
    reload();
    persistOrder();
    setLastTrash(trashed);
    // With a failure the notice is a warning without an undo offer, though canUndoTrash() still
    // holds if restorable files did move.
    if (failures.count > 0) {
        m_notices.warn(failures.said(u"장을 휴지통으로 옮기지 못했습니다"_s));
        return;
    }
    Notice notice = Notice::make(QString::number(targets.size()) + u"장을 휴지통으로 옮겼습니다"_s, false);
    notice.offersUndo = canUndoTrash();
    m_notices.show(notice);
}

void LibraryController::undoTrash() {
    if (m_lastTrash.isEmpty())
        return;
    // Copied and cleared before restoring, so a second call finds nothing and cannot restore the
    // same files twice.
    const QList<TrashedCapture> taken = m_lastTrash;
    setLastTrash({});
    QStringList order = currentOrder();
    QSet<QString> back;
    Failures failures;
    // In the order's sequence, so that each goes back to the place it had among the others.
    for (const TrashedCapture& capture : taken) {
        const auto restored = m_desktop.files.restoreFromTrash(capture.file);
        if (!restored) {
            failures.add(restored.error());
            continue;
        }
        const QString id = QFileInfo(capture.file.original).fileName();
        // Ascending places rebuild the old order. From A B C D E with B (1) and D (3) trashed, A C
        // E is left; B at 1 gives A B C E, and D at 3 gives A B C D E. D first would end as A B C
        // E D. The minimum keeps a place within a list that has become shorter since.
        order.insert(std::min(capture.place, order.size()), id);
        back.insert(id);
    }
    if (!back.isEmpty()) {
        // The listing takes the order from the folder's file: the order goes there first.
        const auto saved = CaptureLibrary::saveOrder(order, saveDirectory());
        reload();
        setSelection(back); // as a file manager shows what it put back
        // The files are back even when the order could not be saved; only their places are lost,
        // and the warning says so.
        if (!saved.ok()) {
            m_notices.warn(u"되돌린 캡처를 원래 자리에 두지 못했습니다: "_s + saved.error().description());
            return;
        }
    }
    if (failures.count > 0)
        m_notices.warn(failures.said(u"장을 휴지통에서 되돌리지 못했습니다"_s));
    else
        m_notices.tell(QString::number(back.size()) + u"장을 휴지통에서 되돌렸습니다"_s);
}

void LibraryController::setLastTrash(QList<TrashedCapture> trashed) {
    // From empty to empty nothing changes for canUndoTrash(), so no signal is sent.
    if (m_lastTrash.isEmpty() && trashed.isEmpty())
        return;
    m_lastTrash = std::move(trashed);
    Q_EMIT undoChanged();
}

// ---------------------------------------------------------------- order

void LibraryController::applyOrder(const QStringList& order, bool persist) {
    // The items are made anew from the ids alone. An id missing from order would vanish from the
    // list until the next reload, so callers start from the full currentOrder().
    const QDir folder(saveDirectory());
    QList<CaptureItem> ordered;
    ordered.reserve(order.size());
    for (const QString& id : order)
        ordered.append(CaptureItem{folder.filePath(id)});
    setItems(ordered);
    if (persist)
        persistOrder();
}

void LibraryController::persistOrder() {
    const auto saved = CaptureLibrary::saveOrder(currentOrder(), saveDirectory());
    if (!saved.ok())
        m_notices.warn(u"순서를 저장하지 못했습니다: "_s + saved.error().description());
}

void LibraryController::dragReposition(const QString& dragged, const QString& over) {
    if (reorderingRests())
        return;
    // Changes the list in memory only, so passing over many captures writes nothing to disk.
    applyOrder(CaptureLibrary::reposition(dragged, over, currentOrder()), false);
}

void LibraryController::shiftSelection(int by) {
    if (reorderingRests())
        return;
    applyOrder(CaptureLibrary::shift(selection(), by, currentOrder()), true);
}

void LibraryController::moveSelection(bool toFront) {
    if (reorderingRests())
        return;
    // With A B C D and A and C selected, the first unselected capture is B, so the move goes
    // before B. For a move to the back, before stays empty.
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

void LibraryController::sortByName(bool descending) {
    if (reorderingRests())
        return;
    // Descending is the ascending result turned round, so both directions use the same comparison.
    QStringList sorted = CaptureLibrary::naturalSorted(currentOrder());
    if (descending)
        std::reverse(sorted.begin(), sorted.end());
    applyOrder(sorted, true);
}

void LibraryController::reverseOrder() {
    if (reorderingRests())
        return;
    // Turns the present order round without looking at names, so calling it twice gives the first
    // order back.
    QStringList order = currentOrder();
    std::reverse(order.begin(), order.end());
    applyOrder(order, true);
}

} // namespace glintfold
