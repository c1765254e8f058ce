#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace glintfold::test {

struct PngKind {
    int width = 16;
    int height = 9;
    int colourType = 2; // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    bool transparency = false; // a tRNS chunk
    double dpi = 0;            // 0: no pHYs
};

// Writes a PNG of exactly that kind with libpng (Qt's writer cannot make all of them), with
// deterministic pixels; returns the pixels as Qt decodes them.
QImage writePng(const QString& path, const PngKind& kind);

// A JPEG with CMYK components (as Adobe applications write them); returns false on failure.
bool writeCmykJpeg(const QString& path, int width, int height);

// A file's bytes with one chunk's data changed but its CRC recomputed, or the file cut short.
QByteArray withoutIend(const QByteArray& png);
QByteArray withBadCrc(const QByteArray& png);
QByteArray withShortImageData(const QByteArray& png);
// A PNG that claims a huge size but holds almost nothing.
QByteArray decompressionBomb(int width, int height);

} // namespace glintfold::test
