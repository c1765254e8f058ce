#pragma once

#include "RegularFile.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <functional>
#include <optional>

// The one reader of PNG files in this program (export, its readability check, thumbnails). It streams:
// chunks are read in order, the image data is inflated in pieces and handed out a row at a time, so
// memory stays small whatever the image's size or the file's. It refuses what libpng refuses: bad
// chunk checksums or types, unknown critical chunks, a broken zlib stream or Adler-32, a wrong amount
// of image data, a row filter type other than 0–4.
namespace glintfold {

struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 8;
    int colourType = 2; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool interlaced = false;

    [[nodiscard]] int channels() const;
    [[nodiscard]] int bitsPerPixel() const { return channels() * bitDepth; }
    // Bytes of one row of `pixels` pixels, without the filter byte.
    [[nodiscard]] std::uint64_t rowBytes(std::uint32_t pixels) const {
        return (std::uint64_t(pixels) * std::uint64_t(bitsPerPixel()) + 7) / 8;
    }
    // The bytes the image data inflates to: every row of every pass with its filter byte.
    [[nodiscard]] std::uint64_t dataSize() const;
};

// One of the seven Adam7 passes, or the whole image when it is not interlaced.
struct PngPass {
    std::uint32_t x0 = 0, y0 = 0, dx = 1, dy = 1;
    std::uint32_t width = 0, height = 0; // in pixels of this pass; 0 when the pass is empty
};

class PngReader {
public:
    // A piece of the file: where an IDAT chunk's data lies, and the CRC of that chunk.
    struct ByteRange {
        std::int64_t offset = 0;
        std::int64_t length = 0;
        std::uint32_t crc = 0;
    };

    explicit PngReader(RegularFile& file)
        : m_file(file) {}

    // The signature, the header and every chunk before the image data. False when the file is not a
    // well-formed PNG up to there, or has more than maxPixels pixels (refused before any decoding).
    [[nodiscard]] bool readHeader(std::int64_t maxPixels);

    [[nodiscard]] const PngHeader& header() const { return m_header; }
    [[nodiscard]] QList<PngPass> passes() const;
    [[nodiscard]] const QByteArray& palette() const { return m_palette; }           // RGB triples
    [[nodiscard]] const QByteArray& transparency() const { return m_transparency; } // tRNS as stored
    [[nodiscard]] std::optional<double> dpi() const { return m_dpi; }
    // The EXIF orientation (1–8) of an eXIf chunk before the image data; 1 without one.
    [[nodiscard]] int orientation() const { return m_orientation; }
    // Whether a chunk says how the colours are to be seen (gAMA, cHRM, sRGB, iCCP): what Qt makes of
    // the picture's colours then depends on it.
    [[nodiscard]] bool describesColours() const { return m_describesColours; }

    // A row of a pass, unfiltered: header().rowBytes(pass.width) bytes. False stops reading.
    using RowSink = std::function<bool(int pass, std::uint32_t row, const std::uint8_t* bytes)>;
    // Inflates the image data and checks everything up to IEND. Rows go to the sink when there is one;
    // without, they are only checked (faster: nothing is unfiltered). False for any damage or a stop.
    [[nodiscard]] bool readImage(const RowSink* sink);

    // A row's `count` pixels as 16-bit RGBA, straight (not premultiplied) alpha: palette looked up,
    // grey spread to RGB, small depths scaled up, the tRNS colour or palette alpha applied.
    void toRgba16(const std::uint8_t* row, std::uint32_t count, std::uint16_t* out) const;
    // Whether any pixel can be less than opaque: an alpha channel, or a tRNS chunk that applies.
    [[nodiscard]] bool hasAlpha() const;

    // The IDAT chunks' data in file order; complete after readImage.
    [[nodiscard]] const QList<ByteRange>& imageData() const { return m_imageData; }

private:
    struct ChunkHead {
        std::uint32_t length = 0;
        char type[4] = {};
    };
    [[nodiscard]] bool readChunkHead(ChunkHead& head);
    // The chunk's data (kept when it is at most keepLimit bytes) and a check of its CRC.
    [[nodiscard]] bool readChunkBody(const ChunkHead& head, QByteArray* kept, std::int64_t keepLimit);
    [[nodiscard]] bool takeAncillary(const ChunkHead& head);
    // Inflater input: the data of consecutive IDAT chunks.
    std::size_t nextImageBytes(std::uint8_t* into, std::size_t capacity);

    RegularFile& m_file;
    PngHeader m_header;
    QByteArray m_palette;
    QByteArray m_transparency;
    std::optional<double> m_dpi;
    int m_orientation = 1;
    bool m_describesColours = false;
    QList<ByteRange> m_imageData;

    // While the image data streams in.
    ChunkHead m_pending;         // the chunk after the header or the last IDAT, not yet read
    std::int64_t m_idatLeft = 0; // bytes of the current IDAT chunk still to read
    std::uint32_t m_idatCrc = 0;
    bool m_idatDone = false;
    bool m_broken = false;
};

} // namespace glintfold
