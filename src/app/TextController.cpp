/*
 * Searches the captures' text and reads single captures for copying. The words and the reading
 * setup are kept here, while the outcome of a search becomes the library's filter. Reading runs on
 * the pool for long jobs with copies of what it needs, and its continuations come back to this
 * object's thread, where all members are changed, so they need no lock. A search that becomes
 * outdated while running is not interrupted: its result is dropped and, if still wanted, a new
 * search starts.
 */
#include "TextController.h"

#include "FreedMemory.h"
#include "Parallel.h"
#include "TextRecognition.h"
#include "ViewRules.h"

#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace glintfold {

TextController::TextController(const SettingsController& settings, LibraryController& library,
                               const DesktopServices& desktop, NoticeBoard& notices, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_library(library)
    , m_desktop(desktop)
    , m_notices(notices) {
    // Each tick of a running search is announced as a search change, so the progress shown moves
    // on.
    connect(&m_progress, &ProgressWatch::ticked, this, &TextController::searchChanged);
}

void TextController::setTextReading(TextReading reading) {
    m_text = std::move(reading);
    // Only announces the new setup; a search that uses it starts with the next call of search.
    Q_EMIT searchChanged();
}

void TextController::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    // Announced before the search starts, so the field and its dependants follow the typing
    // without waiting for a result.
    Q_EMIT searchChanged();
    search();
}

void TextController::readingChanged() {
    search();
    Q_EMIT searchChanged();
}

void TextController::search() {
    // With no words or no reading the filter is lifted at once, and a waiting repeat is cancelled.
    // A search still running finishes, but its result is refused below.
    if (TextSearch(m_searchText).isEmpty() || !readsText()) {
        m_searchAgain = false;
        if (m_library.isFiltered()) {
            m_searchUnread = 0;
            m_library.setFilter(std::nullopt);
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
    // ids[i] and paths[i] must mean the same capture, so both lists are taken together here. The
    // worker knows only paths, and the continuation uses the position to get back to the id.
    const QStringList ids = m_library.currentOrder();
    QStringList paths;
    for (const CaptureItem& item : m_library.items())
        paths.append(item.path);
    const QString query = m_searchText;
    // Copied for the worker, since setTextReading may replace m_text while the search runs.
    const TextIndex index = m_text.index;
    const MakeRecognizer make = m_text.makeRecognizer;
    auto done = m_progress.begin(int(paths.size()));
    QtConcurrent::run(&Parallel::longJobs(), [paths, query, index, make, done] {
        return searchCaptures(paths, query, index, make, [done](ReadingProgress p) { *done = p.done; });
    }).then(this, [this, paths, ids, query](const SearchResult& result) {
        // Cleared before the call of search below, which would otherwise only note a repeat and
        // never start it.
        m_searchRunning = false;
        m_progress.end();
        giveBackFreedMemory(); // the recognisers of the reading
        // If "a" is being searched when "ab" is typed, the finished query differs and the search
        // runs again. The flag also covers a repeat for the same words, as after readingChanged.
        // It stands first in the test so that it is reset in either case.
        if (std::exchange(m_searchAgain, false) || query != m_searchText) {
            search();
            return;
        }
        // Reading may have been turned off meanwhile with the words unchanged; applying the result
        // would bring back the filter that was just lifted.
        if (TextSearch(m_searchText).isEmpty() || !readsText())
            return;
        QSet<QString> found;
        const QSet<QString> matched(result.found.begin(), result.found.end());
        for (qsizetype i = 0; i < paths.size(); ++i)
            if (matched.contains(paths[i]))
                found.insert(ids[i]);
        m_searchUnread = result.unread;
        m_library.setFilter(std::move(found));
        Q_EMIT searchChanged();
    });
}

// Uses only text already in the index, so it starts no reading; a page not cached yields no boxes.
// The page's size goes with them, as the boxes are measured on it.
std::pair<QSize, QList<QRect>> TextController::searchMatches(const QString& path) const {
    const TextSearch search(m_searchText);
    if (!m_library.isFiltered() || search.isEmpty())
        return {};
    const std::optional<RecognizedPage> page = m_text.index.cached(path);
    if (!page)
        return {};
    QList<QRect> boxes;
    for (const int i : search.matchingWords(page->words))
        boxes.append(page->words[i].box);
    return {page->size, boxes};
}

QFuture<std::optional<RecognizedPage>> TextController::read(const QString& path) const {
    const TextIndex index = m_text.index;
    const MakeRecognizer make = m_text.makeRecognizer;
    return QtConcurrent::run(&Parallel::longJobs(), [path, index, make] {
        std::unique_ptr<TextRecognizer> recognizer;
        // The recogniser is made when the index first asks for one, at most once per call, and is
        // freed on the worker when the job ends. Without a maker the index gets null.
        return index.text(path, [&]() -> TextRecognizer* {
            if (!recognizer && make)
                recognizer = make();
            return recognizer.get();
        });
    });
}

void TextController::copyRecognizedText(const QString& id) {
    const CaptureItem* item = m_library.itemsModel()->shownItem(id);
    if (!item)
        return;
    if (!m_text.modelsInstalled) {
        m_notices.warn(u"글자 인식 데이터가 없어 글자를 복사할 수 없습니다. "_s + missingModelsHint());
        return;
    }
    read(item->path).then(this, [this](const std::optional<RecognizedPage>& page) {
        // A failed reading and a page without words both arrive as an empty text, and so give the
        // same notice.
        copyText(page ? page->text() : QString());
    });
}

// Calls done on this object's thread even when nothing could be read, but not at all when the
// models are missing.
void TextController::readSoon(const QString& path, std::function<void()> done) {
    if (!m_text.modelsInstalled)
        return;
    read(path).then(this, [done = std::move(done)](const std::optional<RecognizedPage>&) { done(); });
}

void TextController::copyText(const QString& text) {
    if (text.isEmpty()) {
        m_notices.warn(u"이 캡처에서 읽어 낸 글자가 없습니다"_s);
    } else if (!m_desktop.clipboard.setText(text)) {
        m_notices.warn(ViewRules::copyFailedNotice(m_desktop.clipboard.lastError()));
    } else {
        m_notices.tell(u"캡처의 글자를 클립보드에 복사했습니다"_s);
    }
}

} // namespace glintfold
