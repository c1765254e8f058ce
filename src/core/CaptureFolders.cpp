/*
 * Lists the subfolders captures can go into and makes new ones from typed text. create() passes
 * the text through sanitizedName() first and returns the cleaned name, which may differ from what
 * was typed, so callers must go on with the returned one.
 */
#include "CaptureFolders.h"

#include "CaptureLibrary.h"
#include "FileWriting.h"
#include "TextRules.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace glintfold::CaptureFolders {

QStringList list(const QString& folder) {
    // Without QDir::Hidden the listing skips dot files, which is what Linux marks hidden.
    const QDir dir(folder);
    // QDir is told not to sort, since naturalSorted() sets the order anyway.
    return CaptureLibrary::naturalSorted(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort));
}

std::optional<QString> sanitizedName(const QString& raw) {
    const auto isSpace = [](char32_t c) { return TextRules::isWhiteSpaceOrLineBreak(c); };
    // Line breaks become spaces before the trimming, so that those at the ends are trimmed away
    // with the other white space.
    QString text = TextRules::replacingScalars(raw, TextRules::isLineBreak, u" "_s);
    text.replace(u'/', u'-');
    text.replace(u':', u'-');
    text = TextRules::trimmedNotHidden(text, isSpace);
    text = TextRules::leftCharacters(text, maxNameLength);
    // Cutting to maxNameLength can leave a space at the new end, so the text is trimmed again.
    text = TextRules::trimmed(text, isSpace);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

Result<QString, CaptureError> create(const QString& raw, const QString& parent) {
    const std::optional<QString> name = sanitizedName(raw);
    if (!name)
        return CaptureError::invalidFolderName();

    const QString target = QDir(parent).filePath(*name);
    if (const int error = FileWriting::makeFolders(target))
        return CaptureError::cannotCreateDirectory(target, error);
    return *name;
}

} // namespace glintfold::CaptureFolders
