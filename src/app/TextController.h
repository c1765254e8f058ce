#pragma once

#include "DesktopServices.h"
#include "LibraryController.h"
#include "NoticeBoard.h"
#include "ProgressWatch.h"
#include "SettingsController.h"
#include "TextIndex.h"

#include <QFuture>
#include <QObject>
#include <QRect>
#include <QSize>

namespace glintfold {

// Reading the captures' text: where it is kept, how a recogniser is made, and whether the models are
// installed at all.
struct TextReading {
    TextIndex index{TextIndex::defaultFolder()};
    MakeRecognizer makeRecognizer;
    bool modelsInstalled = false;
};

// The captures' text: the library's search by it, and copying a capture's text out.
class TextController final : public QObject {
    Q_OBJECT

public:
    TextController(const SettingsController& settings, LibraryController& library,
                   const DesktopServices& desktop, NoticeBoard& notices, QObject* parent = nullptr);

    // Set by the application before the library loads.
    void setTextReading(TextReading reading);
    [[nodiscard]] const TextReading& reading() const { return m_text; }
    // Whether the captures' text is read: the models are installed and the user has not turned it off.
    [[nodiscard]] bool readsText() const {
        return m_text.modelsInstalled && m_settings.settings().textRecognition;
    }

    // The search's words; the library shows only the captures whose text holds them all.
    [[nodiscard]] const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    // Searches again: the captures changed.
    void search();
    // Whether text is read changed (the setting): the search runs again, or its filter goes.
    void readingChanged();
    // While the search reads captures not read before: how far it is.
    [[nodiscard]] std::optional<ReadingProgress> searchProgress() const { return m_progress.progress(); }
    // Captures whose text could not be read by the last search.
    [[nodiscard]] int searchUnread() const { return m_searchUnread; }
    // The boxes (image pixels) of a capture's words that the search matches, with the image's size.
    [[nodiscard]] std::pair<QSize, QList<QRect>> searchMatches(const QString& path) const;

    // The shown capture's recognised text, line by line, onto the clipboard; read first where it has
    // not been. The notice says how it went.
    void copyRecognizedText(const QString& id);
    // Text taken from a capture (a selection of its words) onto the clipboard, said as the above.
    void copyText(const QString& text);
    // A capture's text as read before; none where it has not been read.
    [[nodiscard]] std::optional<RecognizedPage> cachedText(const QString& path) const {
        return m_text.index.cached(path);
    }
    // Reads a capture's text where it has not been read (on another thread, kept for next time), then
    // calls `done` here. Nothing without the models.
    void readSoon(const QString& path, std::function<void()> done);

Q_SIGNALS:
    // The search's words, its filter or its progress changed, or whether text is read.
    void searchChanged();

private:
    // A capture's text, read first where it has not been, on a thread of the pool.
    [[nodiscard]] QFuture<std::optional<RecognizedPage>> read(const QString& path) const;

    const SettingsController& m_settings;
    LibraryController& m_library;
    const DesktopServices& m_desktop;
    NoticeBoard& m_notices;
    TextReading m_text;
    QString m_searchText;
    bool m_searchRunning = false;
    bool m_searchAgain = false; // the words or the items changed while a search ran
    int m_searchUnread = 0;
    ProgressWatch m_progress;
};

} // namespace glintfold
