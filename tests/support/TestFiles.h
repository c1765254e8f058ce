#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace glintfold::test {

// Creates the file (and its parent folders) with the given bytes; fails the test on error.
void writeFile(const QString& path, const QByteArray& bytes = QByteArrayLiteral("x"));
// Creates empty files with these names in a folder.
void touchAll(const QString& folder, const QStringList& names);
// The names in a folder, sorted byte-wise, hidden ones included.
[[nodiscard]] QStringList entriesOf(const QString& folder);
[[nodiscard]] QByteArray readFile(const QString& path);

// A picture with a bit of everything a screen has: flat areas, text-like edges and a gradient.
[[nodiscard]] QImage screenLikeImage(int width, int height, QImage::Format format = QImage::Format_RGB32);

} // namespace glintfold::test
