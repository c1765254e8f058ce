#pragma once

#include "TextRecognition.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace glintfold {

// The text of captures, kept per file content under the user's cache folder
// ($XDG_CACHE_HOME/glintfold/text/<engine>/<SHA-256 of the file>.json): a renamed or reordered
// capture keeps its text, a changed one is read again. Entries are written atomically and trusted
// only after a full check; a damaged one is recognised again and replaced.
class TextIndex {
public:
    explicit TextIndex(QString folder);

    // The cache folder of the recogniser's results.
    [[nodiscard]] static QString defaultFolder();

    // The cache key of a file's content; none when the file cannot be read.
    [[nodiscard]] static std::optional<QString> contentKey(const QString& path);

    // The cached text of a file, none when it has not been recognised (or its entry is damaged).
    [[nodiscard]] std::optional<RecognizedPage> cached(const QString& path) const;
    // The text of a file: cached, or recognised now with `recognizer` and kept. None when the file
    // is not a readable image or the recogniser failed.
    [[nodiscard]] std::optional<RecognizedPage> text(const QString& path, TextRecognizer& recognizer) const;
    // The same, asking for the recogniser only when the file must be read (it may give none), and
    // telling how far that reading has come.
    [[nodiscard]] std::optional<RecognizedPage> text(const QString& path,
                                                     const std::function<TextRecognizer*()>& recognizer,
                                                     const TextRecognizer::Progress& progress = {}) const;

    [[nodiscard]] QString entryPath(const QString& key) const;

private:
    [[nodiscard]] std::optional<RecognizedPage> load(const QString& key) const;
    bool store(const QString& key, const RecognizedPage& page) const;

    QString m_folder;
};

// Makes a recogniser for one thread; none when the module or the models are missing.
using MakeRecognizer = std::function<std::unique_ptr<TextRecognizer>()>;

// How far reading captures has come: pages read, counting the share read of those under way (a
// tall capture takes a while), of all pages to read.
struct ReadingProgress {
    double done = 0;
    int total = 0;

    friend bool operator==(const ReadingProgress&, const ReadingProgress&) = default;
};
using ReportProgress = std::function<void(ReadingProgress)>;

// The most captures read at once. Each reader holds a recogniser (about 30 MB of models) and its
// working buffers, which grow with the widest lines it has read; the bound keeps a searchable export
// of a whole book under 300 MB. Measured on 160 unread 4K pages, 15 cores: 4 readers 50 s and
// 299 MB at the peak (311 MB for 500 pages), 3 readers 65 s and 239 MB.
inline constexpr int maxReaders = 3;

// The text of each of `paths`, in order (none where it cannot be read: no recogniser, not an image,
// the recogniser failed). Files not yet recognised are recognised first, on up to maxReaders threads
// (no more than there are cores), each with a recogniser from `makeRecognizer` (which may give none:
// no models); `progress` reports it, from those threads, now and then.
[[nodiscard]] QList<std::optional<RecognizedPage>> readTexts(const QStringList& paths, const TextIndex& index,
                                                             const MakeRecognizer& makeRecognizer,
                                                             const ReportProgress& progress = {});

struct SearchResult {
    QStringList found; // in the order searched
    int unread = 0;    // captures whose text could not be read (no recogniser, not an image, failed)
};

// The captures among `paths` whose text holds every word of `query`, in the order given, read as
// readTexts reads them.
[[nodiscard]] SearchResult searchCaptures(const QStringList& paths, const QString& query,
                                          const TextIndex& index, const MakeRecognizer& makeRecognizer,
                                          const ReportProgress& progress = {});

} // namespace glintfold
