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
// The PNG with one row's filter type byte set to `type` (5 and up do not exist), its image data
// compressed again and every checksum correct: only a decoder that reads the rows can tell.
QByteArray withRowFilterType(const QByteArray& png, int row, int type);
// The PNG with a chunk of this type and data (its CRC correct) right after IHDR.
QByteArray withChunkAfterHeader(const QByteArray& png, const char* type, const QByteArray& data);
// A valid, black, 8-bit RGB (colour type 2) or palette (3) PNG of any size, written a row at a time:
// a 16000 × 16000 one is a file of under a megabyte that decodes to 768 MB.
bool writeBlankPng(const QString& path, int width, int height, int colourType = 2);

} // namespace glintfold::test
