/*
 * Makes the image files that tests decode, both sound ones and ones damaged in a single chosen
 * way. The writers produce whole files through libpng, libjpeg or zlib. The functions that alter a
 * PNG mostly split it into chunks with pngChunks(), replace or add one, and join them with
 * rebuilt(), which gives every chunk a fresh CRC, so that only the intended damage remains. They
 * use the result of the split unchecked, so their input must be a PNG that splits.
 */
#include "ImageFiles.h"

#include "PngChunks.h"
#include "TestFiles.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <cstdio>
#include <jpeglib.h>
#include <libdeflate.h>
#include <png.h>
#include <vector>
#include <zlib.h>

namespace glintfold::test {

namespace {

// Lays out one PNG chunk: length, type, data and CRC, which is 12 bytes more than the data. The
// length counts the data alone, while the CRC covers type and data but not the length. The type
// must have four characters.
QByteArray chunk(const char* type, const QByteArray& data) {
    QByteArray out;
    char length[4];
    qToBigEndian(quint32(data.size()), length);
    out.append(length, 4).append(type, 4).append(data);
    const QByteArray crcInput = QByteArray(type, 4) + data;
    char crc[4];
    qToBigEndian(quint32(libdeflate_crc32(0, crcInput.constData(), size_t(crcInput.size()))), crc);
    out.append(crc, 4);
    return out;
}

// Takes only type and data from each chunk. The CRC is computed anew, so a wrong one in the source
// does not survive.
QByteArray rebuilt(const QList<PngChunk>& chunks) {
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    for (const PngChunk& c : chunks)
        out += chunk(c.type.constData(), c.data);
    return out;
}

} // namespace

QImage writePng(const QString& path, const PngKind& kind) {
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(kind.width), png_uint_32(kind.height), kind.bitDepth, kind.colourType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (kind.colourType == 3) {
        // One entry for each value a sample can have, 16 at 4 bits, so the pattern bytes below
        // cannot point outside the palette. The components wrap at 256: entry 7 is (3, 178, 35).
        std::vector<png_color> palette(std::size_t(1) << kind.bitDepth);
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = {png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 5)};
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    }
    if (kind.transparency) {
        if (kind.colourType == 3) {
            // Covers the first two entries, one fully and one half transparent; entries beyond the
            // list count as opaque.
            png_byte alpha[2] = {0, 128};
            png_set_tRNS(png, info, alpha, 2, nullptr);
        } else {
            // For grey and RGB the chunk names one colour instead, and pixels of exactly that
            // colour are transparent.
            png_color_16 key{};
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    if (kind.dpi > 0) {
        // PNG stores pixels per metre as a whole number: 72 dpi is 2834.6, rounded to 2835.
        const auto ppm = png_uint_32(kind.dpi / 0.0254 + 0.5);
        png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    if (kind.bitDepth == 16)
        png_set_swap(png); // rows below are little-endian 16-bit samples

    // Samples per pixel, indexed by colour type; the zeros stand at 1 and 5, which PNG does not
    // define.
    static constexpr int channelsOf[7] = {1, 0, 3, 1, 2, 0, 4};
    const int channels = channelsOf[kind.colourType];
    // Rows are packed and rounded up to whole bytes: 9 grey pixels at 1 bit take 2 bytes, 16 RGB
    // pixels at 8 bits take 48.
    const std::size_t rowBytes = (std::size_t(kind.width) * channels * kind.bitDepth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(std::size_t(kind.height), std::vector<png_byte>(rowBytes));
    quint32 seed = 99;
    for (int y = 0; y < kind.height; ++y)
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // Starts from a fixed seed and wraps at 32 bits, so each run yields the same bytes.
            // Only two of its high bits are used, to change the lowest two bits of the pattern.
            seed = seed * 1664525u + 1013904223u;
            // Smooth-ish values with some noise, so every filter type gets used.
            rows[std::size_t(y)][i] = png_byte(((i * 7 + std::size_t(y) * 13) & 0xff) ^ ((seed >> 28) & 3));
        }
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    // Takes all rows at once because libpng goes over them several times for an interlaced image.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closed before reading back, so that buffered bytes have reached the file.
    std::fclose(f);
    QImageReader reader(path);
    return reader.read();
}

bool writeCmykJpeg(const QString& path, int width, int height) {
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // Set before jpeg_create_compress(), which may already report errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // Derives its settings from the input colour space, so that must be set before, and the
    // quality after, or the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width) * 4);
    // jpeg_write_scanlines() advances next_scanline, which both ends the loop and serves as the
    // row number in the pattern.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                row[std::size_t(x) * 4 + c] = JSAMPLE((x * 9 + int(info.next_scanline) * 5 + c * 60) & 0xff);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
    return true;
}

QByteArray withoutIend(const QByteArray& png) {
    // An IEND chunk has no data and so is 12 bytes long; it must be the last thing in the file.
    return png.left(png.size() - 12);
}

QByteArray withBadCrc(const QByteArray& png) {
    QByteArray out = png;
    // The last byte of the first IDAT's data, with the stored CRC left as it was.
    const auto chunks = pngChunks(png);
    // Offset of the current chunk, starting after the 8-byte signature. Its data begins 8 bytes
    // further on, after length and type. With an IHDR of 13 bytes, the second chunk is at 8 + 12 +
    // 13 = 33.
    qsizetype at = 8;
    for (const PngChunk& c : *chunks) {
        if (c.type == "IDAT") {
            // Edited in place, since rebuilding would correct the CRC. The XOR with a non-zero
            // value makes sure that the byte changes; the chunk must not be empty.
            out[at + 8 + c.data.size() - 1] = char(out[at + 8 + c.data.size() - 1] ^ 0x5a);
            break;
        }
        at += 12 + c.data.size();
    }
    return out;
}

QByteArray withShortImageData(const QByteArray& png) {
    // The image data cut in half, every CRC correct: only decoding can tell.
    QList<PngChunk> chunks = *pngChunks(png);
    // The compressed stream runs on across all IDAT chunks, so they are joined before halving. The
    // half goes where the first IDAT stood and the others are left out.
    QByteArray data;
    for (const PngChunk& c : chunks)
        if (c.type == "IDAT")
            data += c.data;
    QList<PngChunk> out;
    bool written = false;
    for (const PngChunk& c : chunks) {
        if (c.type != "IDAT") {
            out.append(c);
        } else if (!written) {
            out.append(PngChunk{"IDAT", data.left(data.size() / 2), true});
            written = true;
        }
    }
    return rebuilt(out);
}

QByteArray decompressionBomb(int width, int height) {
    QByteArray ihdr(13, 0);
    qToBigEndian(quint32(width), ihdr.data());
    qToBigEndian(quint32(height), ihdr.data() + 4);
    ihdr[8] = 8;
    ihdr[9] = 2;
    // The lengths are given because the bytes include zeros, at which a plain C string would end.
    // The result is 8 + 25 + 20 + 12 = 65 bytes, whatever size the header claims.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
           chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", {});
}

QByteArray withRowFilterType(const QByteArray& png, int row, int type) {
    const QList<PngChunk> chunks = *pngChunks(png);
    const QByteArray& ihdr = chunks.first().data;
    const quint32 width = qFromBigEndian<quint32>(ihdr.constData());
    const quint32 height = qFromBigEndian<quint32>(ihdr.constData() + 4);
    static constexpr int channelsOf[7] = {1, 0, 3, 1, 2, 0, 4};
    // Each row is a filter type byte followed by its packed pixels: 16 RGB pixels at 8 bits make
    // 49, so row 2 starts at 98. Rows count from 0 and must all be equally long, which holds only
    // without interlacing.
    const qsizetype stride = 1 + (qsizetype(width) * channelsOf[int(ihdr[9])] * int(ihdr[8]) + 7) / 8;
    QByteArray data = *inflatedImageData(png, stride * qsizetype(height));
    data[row * stride] = char(type);
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    // Room for the worst case, so compression cannot run out of space; the array is then cut to
    // the size really written.
    QByteArray packed(qsizetype(libdeflate_zlib_compress_bound(c, size_t(data.size()))), Qt::Uninitialized);
    packed.resize(qsizetype(libdeflate_zlib_compress(c, data.constData(), size_t(data.size()), packed.data(),
                                                     size_t(packed.size()))));
    libdeflate_free_compressor(c);
    QList<PngChunk> out;
    bool written = false;
    for (const PngChunk& chunk : chunks) {
        if (chunk.type != "IDAT")
            out.append(chunk);
        else if (!std::exchange(written, true))
            out.append(PngChunk{"IDAT", packed, true});
    }
    return rebuilt(out);
}

QByteArray withChunkAfterHeader(const QByteArray& png, const char* type, const QByteArray& data) {
    QList<PngChunk> chunks = *pngChunks(png);
    // Index 1 is right after IHDR, which PNG requires to be first.
    chunks.insert(1, PngChunk{QByteArray(type, 4), data, true});
    return rebuilt(chunks);
}

bool writeBlankPng(const QString& path, int width, int height, int colourType) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray ihdr(13, 0);
    qToBigEndian(quint32(width), ihdr.data());
    qToBigEndian(quint32(height), ihdr.data() + 4);
    ihdr[8] = 8;
    ihdr[9] = char(colourType);
    file.write("\x89PNG\r\n\x1a\n", 8);
    file.write(chunk("IHDR", ihdr));
    if (colourType == 3)
        file.write(chunk("PLTE", QByteArray(3, 0)));
    z_stream z{};
    deflateInit(&z, 9);
    // A filter byte and a row of zero samples. All rows are equal, so this one is compressed again
    // and again and memory use does not grow with the height.
    const std::vector<unsigned char> row(1 + std::size_t(width) * (colourType == 2 ? 3 : 1), 0);
    std::vector<unsigned char> out(1 << 20);
    // One round more than there are rows: the last has no input and makes zlib finish the stream.
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = const_cast<unsigned char*>(row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        // A completely filled buffer may mean that more output is pending, so deflate is called
        // until it leaves room.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            const qsizetype n = qsizetype(out.size() - z.avail_out);
            // zlib collects input and often returns nothing for a row; no empty IDAT is written
            // then.
            if (n > 0)
                file.write(chunk("IDAT", QByteArray(reinterpret_cast<const char*>(out.data()), n)));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    file.write(chunk("IEND", {}));
    return file.error() == QFile::NoError;
}

} // namespace glintfold::test
