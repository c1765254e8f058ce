/*
 * Finds the capture images of a folder and keeps them in the user's order. items() joins the two
 * sources: the names on disk and the names in the order file, merged so that the disk decides what
 * exists and the file decides where it stands. The reordering functions below work on plain lists
 * of names and touch no file; a new order lasts only once it is given to saveOrder(). A request
 * that cannot be met, such as a target not in the list, gives the order back unchanged.
 */
#include "CaptureLibrary.h"

#include "CaptureNaming.h"
#include "PDFExporter.h"
#include "RegularFile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// An order file of a few thousand names is tens of kilobytes; anything this large is not ours.
constexpr qint64 maxOrderFileSize = 16 * 1024 * 1024;

QCollator fileNameCollator() {
    // Qt's collator ignores numeric mode for the C locale (it falls back to a plain comparison), which
    // is the locale of a bare shell or CI; a neutral English collation keeps digit runs numeric there.
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    // Digit runs compare by value: "shot-2.png" comes before "shot-10.png".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

QString CaptureItem::id() const {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QStringList CaptureLibrary::imageFilenames(const QString& folder, QStringList* unnamed) {
    QList<QByteArray> undecodable;
    // Undecodable names are asked for only when the caller wants to hear of them.
    const auto entries = FileWriting::listDirectory(folder, unnamed ? &undecodable : nullptr);
    if (!entries)
        return {};
    for (const QByteArray& raw : undecodable) {
        const QString shown = FileWriting::escapedName(raw);
        // The dot is looked for in the raw bytes, the extension in the escaped text, which is also
        // the form the caller gets. Hidden files are left out here just as in the loop below.
        if (!raw.startsWith('.') && CaptureNaming::isImageExtension(CaptureNaming::lowerCaseExtension(shown)))
            unnamed->append(shown);
    }
    QStringList names;
    for (const FileWriting::DirectoryEntry& e : *entries) {
        if (e.isFile && !e.name.startsWith(u'.') &&
            CaptureNaming::isImageExtension(CaptureNaming::lowerCaseExtension(e.name)))
            names.append(e.name);
    }
    return naturalSorted(names);
}

QStringList CaptureLibrary::loadOrder(const QString& folder) {
    // Only a regular file: a FIFO under this name would block every listing.
    std::optional<RegularFile> file = RegularFile::open(QDir(folder).filePath(orderFileName));
    const std::optional<QByteArray> bytes = file ? file->readAll(maxOrderFileSize) : std::nullopt;
    if (!bytes)
        return {};
    QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    // One name that is not valid UTF-8 (written by another program) makes the whole text invalid
    // JSON: read again with it repaired, so that it only loses its own place.
    if (doc.isNull())
        doc = QJsonDocument::fromJson(QString::fromUtf8(*bytes).toUtf8());
    if (!doc.isArray())
        return {};
    QStringList names;
    const QJsonArray array = doc.array();
    names.reserve(array.size());
    // An entry that is no name (a number, an object) is passed over; the rest keep their order.
    for (const QJsonValue& v : array)
        if (v.isString())
            names.append(v.toString());
    return names;
}

Result<Done, FileWriting::WriteFailure> CaptureLibrary::saveOrder(const QStringList& order,
                                                                  const QString& folder) {
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(order)).toJson(QJsonDocument::Compact);
    if (auto failure = FileWriting::replaceFile(QDir(folder).filePath(orderFileName), json))
        return *failure;
    return Done{};
}

// Stored names that are gone from disk are dropped, and a name stored twice counts at its first
// place. With [c, x, a, c] stored and [a, b, c] existing, the result is [c, a, b]: b is new and
// goes to the end.
QStringList CaptureLibrary::mergeOrder(const QStringList& stored, const QStringList& existing) {
    const QSet<QString> present(existing.begin(), existing.end());
    QSet<QString> taken;
    taken.reserve(existing.size());
    QStringList result;
    result.reserve(existing.size());
    for (const QString& name : stored) {
        if (present.contains(name) && !taken.contains(name)) {
            taken.insert(name);
            result.append(name);
        }
    }
    QStringList fresh;
    for (const QString& name : existing)
        if (!taken.contains(name))
            fresh.append(name);
    result += naturalSorted(fresh);
    return result;
}

void CaptureLibrary::removeLeftovers(const QString& folder) {
    // The test limits the removal to the two kinds of temporary names this program writes; other
    // files in the folder do not match it.
    FileWriting::removeStaleTemporaries(folder, [](const QString& name) {
        return FileWriting::isNewFileTemporary(name) || PDFExporter::isTemporaryName(name);
    });
}

QList<CaptureItem> CaptureLibrary::items(const QString& folder, QStringList* unnamed) {
    const QStringList order = mergeOrder(loadOrder(folder), imageFilenames(folder, unnamed));
    const QString base = QDir(folder).absolutePath() + u'/';
    QList<CaptureItem> out;
    out.reserve(order.size());
    for (const QString& name : order)
        out.append(CaptureItem{base + name});
    return out;
}

QStringList CaptureLibrary::naturalSorted(const QStringList& names) {
    if (names.size() < 2)
        return names;
    // Sort keys once per name instead of collating inside every comparison.
    const QCollator collator = fileNameCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(names.size());
    for (const QString& name : names)
        keys.push_back(collator.sortKey(name));
    std::vector<qsizetype> indexes(names.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    // Indexes are sorted and not the names, so that each index still leads to both its key and its
    // name. The sort is stable because names differing only in case can compare equal; they then
    // keep the order they came in.
    std::stable_sort(indexes.begin(), indexes.end(),
                     [&](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
    QStringList sorted;
    sorted.reserve(names.size());
    for (qsizetype i : indexes)
        sorted.append(names[i]);
    return sorted;
}

QStringList CaptureLibrary::reposition(const QString& dragged, const QString& over,
                                       const QStringList& order) {
    if (dragged == over)
        return order;
    const qsizetype from = order.indexOf(dragged);
    const qsizetype to = order.indexOf(over);
    if (from < 0 || to < 0)
        return order;
    QStringList result = order;
    result.removeAt(from);
    // `to` was found before the removal and is used unchanged, which gives the target's old place
    // in both directions. In [a, b, c, d], a dropped on c gives [b, c, a, d], and d dropped on b
    // gives [a, d, b, c].
    result.insert(to, dragged);
    return result;
}

QStringList CaptureLibrary::move(const QSet<QString>& selection, const std::optional<QString>& before,
                                 const QStringList& order) {
    QStringList moving;
    QStringList rest;
    // Walking `order` and not the selection keeps the moved names in their relative order; a QSet
    // has none. Selected names missing from the list are ignored.
    for (const QString& name : order)
        (selection.contains(name) ? moving : rest).append(name);
    if (moving.isEmpty())
        return order;
    qsizetype at = rest.size();
    if (before) {
        if (selection.contains(*before))
            return order;
        // The place is looked up in `rest`, where the moved names no longer count. Moving {b, e}
        // before d in [a, b, c, d, e] leaves rest [a, c, d], place 2, and gives [a, c, b, e, d].
        at = rest.indexOf(*before);
        if (at < 0)
            return order;
    }
    QStringList result = rest.mid(0, at);
    result += moving;
    result += rest.mid(at);
    return result;
}

QStringList CaptureLibrary::shift(const QSet<QString>& selection, int by, const QStringList& order) {
    if (by == 0 || selection.isEmpty())
        return order;
    QStringList list = order;
    const qsizetype n = list.size();
    // Only the sign of `by` matters: 5 moves by one place, as 1 does.
    const int step = by < 0 ? -1 : 1;
    for (qsizetype k = 0; k < n; ++k) {
        // The walk starts at the end the names move towards, so a neighbour has made room before
        // the next name is tried. Shifting {b, c} by 1 in [a, b, c, d] first gives [a, b, d, c],
        // then [a, d, b, c]. Walking the other way, a lone name would be met again after its swap
        // and carried to the end.
        const qsizetype c = step < 0 ? k : n - 1 - k;
        if (!selection.contains(list[c]))
            continue;
        const qsizetype h = c + step;
        // A name at the edge stays, and a selected name right behind it is blocked in turn, so a
        // block at the edge keeps its order.
        if (h < 0 || h >= n || selection.contains(list[h]))
            continue;
        list.swapItemsAt(c, h);
    }
    return list;
}

} // namespace glintfold
