#include "ImageProbe.h"

#include "FileWriting.h"
#include "JpegErrors.h"
#include "RegularFile.h"

#include <cerrno>
#include <cstring>
#include <libdeflate.h>

namespace glintfold::ImageProbe {

namespace {

constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::optional<Probe> probePng(RegularFile& file, Probe p) {
    PngReader reader(file);
    if (!reader.readHeader(maxPixels) || !reader.readImage(nullptr))
        return std::nullopt;
    const PngHeader& h = reader.header();
    p.width = int(h.width);
    p.height = int(h.height);
    p.bitDepth = h.bitDepth;
    p.colourType = h.colourType;
    p.interlaced = h.interlaced;
    p.palette = reader.palette();
    p.imageData = reader.imageData();
    p.dpi = reader.dpi().value_or(72);
    p.hasAlpha = reader.hasAlpha();
    // What PDF cannot take as stored is decoded at write time and stored again.
    p.embedding = h.interlaced || p.hasAlpha ? Embedding::decoded : Embedding::pngData;
    return p;
}

// libjpeg reads through this, so the file is opened once (no FIFO, no second name lookup) and every
// byte it is given is added to the file's checksum.
struct ChecksummedSource {
    jpeg_source_mgr manager;
    RegularFile* file;
    std::uint32_t crc = 0;
    JOCTET buffer[64 * 1024];
    JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info) {
    auto* s = reinterpret_cast<ChecksummedSource*>(info->src);
    const std::int64_t n = s->file->read(s->buffer, sizeof s->buffer);
    if (n <= 0) {
        // Past the end: damage, and an end-of-image marker so libjpeg stops.
        reinterpret_cast<JpegErrors*>(info->err)->damaged = true;
        s->manager.next_input_byte = s->endOfImage;
        s->manager.bytes_in_buffer = 2;
        return TRUE;
    }
    s->crc = libdeflate_crc32(s->crc, s->buffer, std::size_t(n));
    s->manager.next_input_byte = s->buffer;
    s->manager.bytes_in_buffer = std::size_t(n);
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
    auto* s = reinterpret_cast<ChecksummedSource*>(info->src);
    while (count > long(s->manager.bytes_in_buffer)) {
        count -= long(s->manager.bytes_in_buffer);
        fillInput(info);
    }
    s->manager.next_input_byte += count;
    s->manager.bytes_in_buffer -= std::size_t(count);
}

std::optional<Probe> probeJpeg(RegularFile& file, Probe p) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = errors.install();
    ChecksummedSource source{};
    source.file = &file;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    // libjpeg-turbo's memory manager refuses to go past this (there is no backing store), so a
    // progressive bomb fails instead of taking gigabytes.
    info.mem->max_memory_to_use = maxJpegMemory;
    source.manager.init_source = initSource;
    source.manager.fill_input_buffer = fillInput;
    source.manager.skip_input_data = skipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = termSource;
    info.src = &source.manager;
    jpeg_save_markers(&info, JPEG_APP0 + 14, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || errors.damaged ||
        std::int64_t(info.image_width) * info.image_height > maxPixels)
        errors.fail(reinterpret_cast<j_common_ptr>(&info));
    p.width = int(info.image_width);
    p.height = int(info.image_height);
    p.components = info.num_components;
    if (p.components != 1 && p.components != 3 && p.components != 4)
        errors.fail(reinterpret_cast<j_common_ptr>(&info));
    // Adobe's CMYK JPEGs store inverted ink values.
    p.invertedCmyk = p.components == 4 && info.saw_Adobe_marker;
    if (info.saw_JFIF_marker && info.X_density > 0) {
        if (info.density_unit == 1)
            p.dpi = info.X_density;
        else if (info.density_unit == 2)
            p.dpi = info.X_density * 2.54;
    }
    // Every coefficient is entropy-decoded even at 1/8 scale, so damage anywhere shows.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&info);
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    const bool damaged = errors.damaged;
    jpeg_destroy_decompress(&info);
    if (damaged)
        return std::nullopt;
    // The rest of the file counts too: the export copies the file whole.
    for (std::int64_t n; (n = file.read(source.buffer, sizeof source.buffer)) > 0;)
        source.crc = libdeflate_crc32(source.crc, source.buffer, std::size_t(n));
    if (file.position() != file.size())
        return std::nullopt;
    p.crc = source.crc;
    p.embedding = Embedding::jpegData;
    return p;
}

} // namespace

std::optional<Probe> probe(const QString& path, int* shortage) {
    std::optional<RegularFile> file = RegularFile::open(path);
    if (!file) {
        if (shortage && FileWriting::outOfResources(errno))
            *shortage = errno;
        return std::nullopt;
    }
    Probe p;
    p.path = path;
    p.size = file->size();
    unsigned char magic[8] = {};
    const std::int64_t n = file->read(magic, 8);
    if (n == 8 && std::memcmp(magic, pngSignature, 8) == 0) {
        if (!file->seek(0))
            return std::nullopt;
        return probePng(*file, p);
    }
    if (n >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF && file->seek(0))
        return probeJpeg(*file, p);
    return std::nullopt;
}

} // namespace glintfold::ImageProbe
