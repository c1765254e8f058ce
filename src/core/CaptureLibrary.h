#pragma once

#include "FileWriting.h"
#include "Result.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace glintfold {

// One capture file. Its file name is its identity everywhere: selection, preview, drag, order file.
struct CaptureItem {
    QString path; // absolute

    [[nodiscard]] QString id() const;
    [[nodiscard]] QUrl url() const { return QUrl::fromLocalFile(path); }

    friend bool operator==(const CaptureItem&, const CaptureItem&) = default;
};

// The archive of one folder: which files are captures, the user's order kept in the order file, and
// every reordering as a pure function of a list of names.
namespace CaptureLibrary {

inline const QString orderFileName = QStringLiteral(".glintfold-order.json");

// Capture images of a folder in natural order; empty when the folder cannot be read. Pictures whose
// names are not UTF-8 cannot be opened by name: they go to `unnamed` where given (as escapedName
// shows them), so that the user hears of them.
[[nodiscard]] QStringList imageFilenames(const QString& folder, QStringList* unnamed = nullptr);
// The stored order; empty when the order file is missing, unreadable or not a JSON array of strings.
[[nodiscard]] QStringList loadOrder(const QString& folder);
// Replaces the order file atomically with a compact UTF-8 JSON array.
[[nodiscard]] Result<Done, FileWriting::WriteFailure> saveOrder(const QStringList& order,
                                                                const QString& folder);
// Known names in their stored order, then the new ones in natural order; every existing name once.
[[nodiscard]] QStringList mergeOrder(const QStringList& stored, const QStringList& existing);
// The folder's captures in the user's order. Never writes.
[[nodiscard]] QList<CaptureItem> items(const QString& folder, QStringList* unnamed = nullptr);
// Removes what writers of this program killed half-way left in the folder: hidden temporaries of
// captures and of PDF exports that nobody holds any more.
void removeLeftovers(const QString& folder);

// Stable ascending sort, case-insensitive, digit runs by value, in the user's locale.
[[nodiscard]] QStringList naturalSorted(const QStringList& names);

// The dragged name takes the target's place; the names between shift towards its old place.
[[nodiscard]] QStringList reposition(const QString& dragged, const QString& over, const QStringList& order);
// The selected names gathered into one block before the target, or at the end without one.
[[nodiscard]] QStringList move(const QSet<QString>& selection, const std::optional<QString>& before,
                               const QStringList& order);
// Every selected name one place towards the front (by < 0) or the end (by > 0), unless blocked.
[[nodiscard]] QStringList shift(const QSet<QString>& selection, int by, const QStringList& order);

} // namespace CaptureLibrary

} // namespace glintfold
