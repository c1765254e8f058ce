#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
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
// An anonymous in-memory file holding the bytes, as a path that opens it ("/proc/self/fd/N"); it
// lives as long as the returned object.
class MemoryFile {
public:
    explicit MemoryFile(const QByteArray& bytes);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    [[nodiscard]] QString path() const;

private:
    int m_fd = -1;
};

// A picture with a bit of everything a screen has: flat areas, text-like edges and a gradient.
[[nodiscard]] QImage screenLikeImage(int width, int height, QImage::Format format = QImage::Format_RGB32);
// Random pixels (the same for the same seed): a picture no compressor can shrink.
[[nodiscard]] QImage noiseImage(int width, int height, quint32 seed);

// Which of the colours a picture was filled with, told from its first pixel, in colour or in the grey
// the recogniser is given (Qt's conversion of the colour); an invalid colour when none.
[[nodiscard]] QColor filledWith(const QImage& image, const QList<QColor>& colours);

} // namespace glintfold::test
