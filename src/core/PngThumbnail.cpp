#include "PngThumbnail.h"

#include "PngReader.h"

#include <QTransform>
#include <cstdint>
#include <vector>

namespace glintfold {

namespace {

// Sums of source pixels per thumbnail pixel: source column x goes to column x·tw/w, row y to row
// y·th/h. Rows of a plain image arrive in order, so one row of sums is enough and each is written
// out as soon as the source moves past it; an interlaced image's passes visit rows out of order, so
// it keeps the sums of every thumbnail row.
class Averages {
public:
    Averages(QSize source, QSize target, bool interlaced, bool alpha)
        : m_w(std::uint64_t(source.width()))
        , m_h(std::uint64_t(source.height()))
        , m_tw(std::uint64_t(target.width()))
        , m_th(std::uint64_t(target.height()))
        , m_band(interlaced ? m_th : 1)
        , m_sums(m_band * m_tw * 4, 0)
        , m_image(target, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32) {}

    [[nodiscard]] bool valid() const { return !m_image.isNull(); }

    // Premultiplied 8-bit RGBA pixels of source row y, columns x0, x0 + dx, ...
    void add(std::uint64_t y, std::uint64_t x0, std::uint64_t dx, const std::uint8_t* rgba,
             std::uint64_t count) {
        const std::uint64_t bucketRow = y * m_th / m_h;
        if (m_band == 1 && bucketRow != m_row) {
            emitRow(m_row);
            m_row = bucketRow;
        }
        std::uint32_t* sums = m_sums.data() + (m_band == 1 ? 0 : bucketRow) * m_tw * 4;
        // The thumbnail column moves on when x reaches the first source column of the next one.
        std::uint64_t column = x0 * m_tw / m_w;
        std::uint64_t next = firstSourceColumn(column + 1);
        for (std::uint64_t i = 0, x = x0; i < count; ++i, x += dx, rgba += 4) {
            while (x >= next)
                next = firstSourceColumn(++column + 1);
            std::uint32_t* s = sums + column * 4;
            s[0] += rgba[0];
            s[1] += rgba[1];
            s[2] += rgba[2];
            s[3] += rgba[3];
        }
    }

    // RGB rows of 8 bits, the common case of screen captures: no conversion on the way.
    void addRgb(std::uint64_t y, const std::uint8_t* rgb) {
        const std::uint64_t bucketRow = y * m_th / m_h;
        if (bucketRow != m_row) {
            emitRow(m_row);
            m_row = bucketRow;
        }
        std::uint32_t* s = m_sums.data();
        std::uint64_t column = 0, next = firstSourceColumn(1);
        for (std::uint64_t x = 0; x < m_w; ++x, rgb += 3) {
            if (x == next) {
                next = firstSourceColumn(++column + 1);
                s += 4;
            }
            s[0] += rgb[0];
            s[1] += rgb[1];
            s[2] += rgb[2];
        }
        // Alpha is opaque throughout; it is filled in when the row is written.
        m_opaque = true;
    }

    QImage finish() {
        if (m_band == 1)
            emitRow(m_row);
        else
            for (std::uint64_t r = 0; r < m_th; ++r)
                emitRow(r);
        return std::move(m_image);
    }

private:
    // The first source column (or row, with the other sizes) that maps to thumbnail column c.
    [[nodiscard]] std::uint64_t firstSourceColumn(std::uint64_t c) const {
        return (c * m_w + m_tw - 1) / m_tw;
    }
    [[nodiscard]] std::uint64_t firstSourceRow(std::uint64_t r) const { return (r * m_h + m_th - 1) / m_th; }

    void emitRow(std::uint64_t r) {
        std::uint32_t* sums = m_sums.data() + (m_band == 1 ? 0 : r) * m_tw * 4;
        const std::uint64_t rows = firstSourceRow(r + 1) - firstSourceRow(r);
        auto* out = reinterpret_cast<QRgb*>(m_image.scanLine(int(r)));
        for (std::uint64_t c = 0; c < m_tw; ++c) {
            const std::uint64_t n = (firstSourceColumn(c + 1) - firstSourceColumn(c)) * rows;
            std::uint32_t* s = sums + c * 4;
            const auto mean = [n](std::uint64_t v) { return int((v + n / 2) / n); };
            out[c] = qRgba(mean(s[0]), mean(s[1]), mean(s[2]), m_opaque ? 255 : mean(s[3]));
            s[0] = s[1] = s[2] = s[3] = 0;
        }
    }

    std::uint64_t m_w, m_h, m_tw, m_th;
    std::uint64_t m_band;
    std::uint64_t m_row = 0;
    bool m_opaque = false;
    std::vector<std::uint32_t> m_sums;
    QImage m_image;
};

} // namespace

std::optional<QImage> PngThumbnail::decode(RegularFile& file, int maxPixel, qint64 maxPixels) {
    if (maxPixel <= 0)
        return std::nullopt;
    PngReader reader(file);
    if (!reader.readHeader(maxPixels))
        return std::nullopt;
    const PngHeader& h = reader.header();
    if (h.width > maxWidth)
        return std::nullopt;
    const QSize source(int(h.width), int(h.height));
    const QSize target = std::max(h.width, h.height) <= std::uint32_t(maxPixel)
                             ? source
                             : source.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // A thumbnail pixel's sums must stay within 32 bits.
    const std::uint64_t bucket =
        (h.width / std::uint64_t(target.width()) + 1) * (h.height / std::uint64_t(target.height()) + 1);
    if (bucket * 255 >= (std::uint64_t(1) << 32))
        return std::nullopt;

    const bool alpha = reader.hasAlpha();
    Averages averages(source, target, h.interlaced, alpha);
    if (!averages.valid())
        return std::nullopt;
    const QList<PngPass> passes = reader.passes();
    std::vector<std::uint16_t> wide;
    std::vector<std::uint8_t> narrow;
    const bool plainRgb = h.colourType == 2 && h.bitDepth == 8 && !alpha && !h.interlaced;
    const PngReader::RowSink sink = [&](int pass, std::uint32_t row, const std::uint8_t* bytes) {
        if (plainRgb) {
            averages.addRgb(row, bytes);
            return true;
        }
        const PngPass& p = passes[pass];
        wide.resize(std::size_t(p.width) * 4);
        narrow.resize(wide.size());
        reader.toRgba16(bytes, p.width, wide.data());
        for (std::size_t i = 0; i < wide.size(); i += 4) {
            const std::uint32_t a = wide[i + 3] >> 8;
            for (int c = 0; c < 3; ++c) // premultiplied, so transparent pixels do not tint the mean
                narrow[i + c] = std::uint8_t(((wide[i + c] >> 8) * a + 127) / 255);
            narrow[i + 3] = std::uint8_t(a);
        }
        averages.add(p.y0 + std::uint64_t(row) * p.dy, p.x0, p.dx, narrow.data(), p.width);
        return true;
    };
    if (!reader.readImage(&sink))
        return std::nullopt;
    return oriented(averages.finish(), reader.orientation());
}

QImage PngThumbnail::oriented(const QImage& image, int orientation) {
    // EXIF orientations: 2 mirrored, 3 turned half, 4 flipped, 5 mirrored and turned left,
    // 6 turned right, 7 mirrored and turned right, 8 turned left.
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.transformed(QTransform().rotate(-90)).mirrored(true, false);
    case 8:
        return image.transformed(QTransform().rotate(-90));
    default:
        return image;
    }
}

} // namespace glintfold
