/*
 * Splits a PNG into its chunks and inflates its image data with libdeflate. `pngChunks` walks the
 * length-prefixed chunks, and `inflatedImageData` builds on it: it joins the IDAT parts first,
 * because one zlib stream may run across several of them.
 */
#include "PngChunks.h"

#include <QtEndian>
#include <libdeflate.h>

namespace glintfold::test {

std::optional<QList<PngChunk>> pngChunks(const QByteArray& png) {
    if (!png.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return std::nullopt;
    QList<PngChunk> chunks;
    qsizetype at = 8;
    // Length, type and CRC take 4 bytes each, so 12 is the size of a chunk without data.
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        // Subtracting from the known size keeps a huge length from reading past the end.
        if (qsizetype(length) > png.size() - at - 12)
            return std::nullopt;
        PngChunk c;
        c.type = png.mid(at + 4, 4);
        c.data = png.mid(at + 8, length);
        const quint32 crc = qFromBigEndian<quint32>(png.constData() + at + 8 + length);
        // The CRC covers type and data but not the length; a mismatch only leaves crcOk false.
        c.crcOk = libdeflate_crc32(0, png.constData() + at + 4, length + 4) == crc;
        chunks.append(c);
        at += 12 + qsizetype(length);
    }
    if (at != png.size())
        return std::nullopt;
    return chunks;
}

std::optional<QByteArray> inflatedImageData(const QByteArray& png, qsizetype expectedSize) {
    const auto chunks = pngChunks(png);
    if (!chunks)
        return std::nullopt;
    QByteArray stream;
    for (const PngChunk& c : *chunks)
        if (c.type == "IDAT")
            stream += c.data;
    QByteArray out(expectedSize, Qt::Uninitialized);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    size_t actual = 0;
    const auto result = libdeflate_zlib_decompress(d, stream.constData(), size_t(stream.size()), out.data(),
                                                   size_t(out.size()), &actual);
    libdeflate_free_decompressor(d);
    // A shorter stream also decodes successfully, hence the size check.
    if (result != LIBDEFLATE_SUCCESS || qsizetype(actual) != expectedSize)
        return std::nullopt;
    return out;
}

} // namespace glintfold::test
