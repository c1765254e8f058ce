#include "PDFExporter.h"

#include "CaptureError.h"
#include "CaptureNaming.h"
#include "FileWriting.h"
#include "ImageProbe.h"
#include "PDFSyntax.h"
#include "PDFTextLayer.h"
#include "Parallel.h"
#include "RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <libdeflate.h>
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace glintfold {

using ImageProbe::Embedding;
using ImageProbe::Probe;

QString PDFExportError::errorDescription() const {
    switch (m_kind) {
    case Kind::cannotWrite:
        return u"PDF 파일을 저장할 수 없습니다: "_s + m_path +
               (m_why.isEmpty() ? QString() : u" ("_s + m_why + u')');
    case Kind::noImages:
        return u"PDF로 만들 이미지가 없습니다."_s;
    case Kind::noReadableImages:
        return u"읽을 수 있는 이미지가 없습니다."_s;
    case Kind::outOfResources:
        return u"PDF를 만들지 못했습니다: "_s + m_why +
               u" 다른 프로그램을 닫거나 한도를 늘린 뒤 다시 해 주세요."_s;
    }
    Q_UNREACHABLE();
    return {};
}

PDFPageLayout PDFExporter::layout(QSizeF pixelSize, double dpi, PDFPageMode mode) {
    const double d = std::isfinite(dpi) && dpi > 0 ? dpi : 72.0;
    const double w = pixelSize.width() * 72 / d, h = pixelSize.height() * 72 / d;
    if (mode == PDFPageMode::fitImage)
        return {QSizeF(w, h), QRectF(0, 0, w, h)};
    const QSizeF page = w > h ? a4Portrait.transposed() : a4Portrait;
    const double s = std::min({1.0, (page.width() - 2 * a4Margin) / w, (page.height() - 2 * a4Margin) / h});
    return {page, QRectF((page.width() - w * s) / 2, (page.height() - h * s) / 2, w * s, h * s)};
}

namespace {

// Which page's file is no longer the one that was checked: that page is left out and the document
// written again without it. Shared by the stream-data providers of one writing.
struct Changes {
    std::optional<int> page;
    int writeError = 0; // the errno of the write the disk refused
    int shortage = 0;   // the errno of an image that could not be opened again for want of handles
};
using SharedChanges = std::shared_ptr<Changes>;

// Thrown by a stream-data provider whose file changed, after noting the page.
struct SourceChanged : std::runtime_error {
    SourceChanged(Changes& changes, int page)
        : std::runtime_error("image changed after it was checked") {
        changes.page = page;
    }
};

// Thrown by the output when the disk refuses a write.
struct OutputFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The document's bytes into a file descriptor, every write checked. (qpdf 11's own file output
// ignores the errors of the writes it leaves to stdio and of fclose, so a full disk went unnoticed.)
class CheckedOutput final : public Pipeline {
public:
    CheckedOutput(int fd, Changes& changes)
        : Pipeline("checked output", nullptr)
        , m_fd(fd)
        , m_changes(changes) {}

    void write(unsigned char const* data, size_t length) override {
        if (!FileWriting::writeAll(m_fd, data, length)) {
            m_changes.writeError = errno; // kept for the message: a full disk, a quota
            throw OutputFailed("write failed");
        }
    }
    void finish() override {}

private:
    int m_fd;
    Changes& m_changes;
};

// The checked file, opened again, provided it is still that size.
RegularFile openUnchanged(const Probe& p, Changes& changes, int page) {
    std::optional<RegularFile> file = RegularFile::open(p.path);
    if (!file && FileWriting::outOfResources(errno)) {
        changes.shortage = errno;
        throw OutputFailed("no file handle");
    }
    if (!file || file->size() != p.size)
        throw SourceChanged(changes, page);
    return *std::move(file);
}

// The next `length` bytes of the file into the pipeline, in pieces, adding them to `crc`.
void copyTo(Pipeline* pipeline, RegularFile& file, std::int64_t length, std::uint32_t& crc, Changes& changes,
            int page) {
    QByteArray buffer;
    for (std::int64_t left = length; left > 0;) {
        buffer.resize(qsizetype(std::min<std::int64_t>(left, 256 * 1024)));
        if (!file.readExactly(buffer.data(), buffer.size()))
            throw SourceChanged(changes, page);
        crc = libdeflate_crc32(crc, buffer.constData(), std::size_t(buffer.size()));
        pipeline->write(reinterpret_cast<const unsigned char*>(buffer.constData()),
                        std::size_t(buffer.size()));
        left -= buffer.size();
    }
}

// A PNG's IDAT bytes, concatenated: one zlib stream, which PDF reads with the PNG predictors. Each
// chunk's CRC is checked again on the way, so a file rewritten in place is noticed.
class PngDataProvider final : public QPDFObjectHandle::StreamDataProvider {
public:
    PngDataProvider(Probe probe, SharedChanges changes, int page)
        : m_probe(std::move(probe))
        , m_changes(std::move(changes))
        , m_page(page) {}

    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
        RegularFile file = openUnchanged(m_probe, *m_changes, m_page);
        for (const PngReader::ByteRange& range : m_probe.imageData) {
            if (!file.seek(range.offset))
                throw SourceChanged(*m_changes, m_page);
            std::uint32_t crc = libdeflate_crc32(0, "IDAT", 4);
            copyTo(pipeline, file, range.length, crc, *m_changes, m_page);
            if (crc != range.crc)
                throw SourceChanged(*m_changes, m_page);
        }
        pipeline->finish();
    }

private:
    Probe m_probe;
    SharedChanges m_changes;
    int m_page;
};

// A JPEG file's bytes as they are: PDF's DCTDecode reads JPEG streams directly. The whole file's
// checksum must be the one the check saw.
class JpegDataProvider final : public QPDFObjectHandle::StreamDataProvider {
public:
    JpegDataProvider(Probe probe, SharedChanges changes, int page)
        : m_probe(std::move(probe))
        , m_changes(std::move(changes))
        , m_page(page) {}

    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
        RegularFile file = openUnchanged(m_probe, *m_changes, m_page);
        std::uint32_t crc = 0;
        copyTo(pipeline, file, m_probe.size, crc, *m_changes, m_page);
        if (crc != m_probe.crc)
            throw SourceChanged(*m_changes, m_page);
        pipeline->finish();
    }

private:
    Probe m_probe;
    SharedChanges m_changes;
    int m_page;
};

// zlib compression into a pipeline, a piece at a time.
class Deflating {
public:
    explicit Deflating(Pipeline* pipeline)
        : m_pipeline(pipeline) {
        if (deflateInit(&m_stream, 6) != Z_OK)
            throw OutputFailed("zlib");
    }
    ~Deflating() { deflateEnd(&m_stream); }
    Deflating(const Deflating&) = delete;
    Deflating& operator=(const Deflating&) = delete;

    void write(const std::uint8_t* data, std::size_t size) { run(data, size, Z_NO_FLUSH); }
    void finish() {
        run(nullptr, 0, Z_FINISH);
        m_pipeline->finish();
    }

private:
    void run(const std::uint8_t* data, std::size_t size, int flush) {
        m_stream.next_in = const_cast<Bytef*>(data);
        m_stream.avail_in = uInt(size);
        int status = Z_OK;
        do {
            m_stream.next_out = m_out;
            m_stream.avail_out = sizeof m_out;
            status = deflate(&m_stream, flush);
            if (status == Z_STREAM_ERROR)
                throw OutputFailed("zlib");
            m_pipeline->write(m_out, sizeof m_out - m_stream.avail_out);
        } while (m_stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }

    Pipeline* m_pipeline;
    z_stream m_stream{};
    unsigned char m_out[64 * 1024];
};

// Images PDF cannot take as stored (interlaced, alpha, transparency): decoded row by row when written
// and kept lossless as 8 or 16 bits per channel, deflated; the alpha channel goes into a soft mask of
// its own. An interlaced image fills its rows out of order, so it is decoded once per band of rows,
// each band at most bandBytes.
class DecodedProvider final : public QPDFObjectHandle::StreamDataProvider {
public:
    enum class Part { colour, alpha };
    static constexpr std::size_t bandBytes = 32 << 20;

    DecodedProvider(Probe probe, SharedChanges changes, int page, Part part)
        : m_probe(std::move(probe))
        , m_changes(std::move(changes))
        , m_page(page)
        , m_part(part) {}

    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
        const std::size_t channels = m_part == Part::colour ? 3 : 1;
        const std::size_t bytes = m_probe.bitDepth == 16 ? 2 : 1;
        const std::size_t rowSize = std::size_t(m_probe.width) * channels * bytes;
        const std::size_t bandRows =
            m_probe.interlaced ? std::max<std::size_t>(1, bandBytes / std::max<std::size_t>(rowSize, 1))
                               : std::size_t(m_probe.height);
        Deflating out(pipeline);
        std::vector<std::uint8_t> band;
        std::vector<std::uint16_t> rgba;
        for (std::size_t first = 0; first < std::size_t(m_probe.height); first += bandRows) {
            const std::size_t rows = std::min(bandRows, std::size_t(m_probe.height) - first);
            RegularFile file = openUnchanged(m_probe, *m_changes, m_page);
            PngReader reader(file);
            if (!reader.readHeader(ImageProbe::maxPixels) ||
                reader.header().width != std::uint32_t(m_probe.width) ||
                reader.header().height != std::uint32_t(m_probe.height) ||
                reader.header().bitDepth != m_probe.bitDepth ||
                reader.header().colourType != m_probe.colourType ||
                reader.header().interlaced != m_probe.interlaced)
                throw SourceChanged(*m_changes, m_page);
            const bool interlaced = reader.header().interlaced;
            const QList<PngPass> passes = reader.passes();
            if (interlaced)
                band.assign(rows * rowSize, 0);
            else
                band.resize(rowSize);
            const PngReader::RowSink sink = [&](int pass, std::uint32_t row, const std::uint8_t* data) {
                const PngPass& p = passes[pass];
                const std::size_t y = p.y0 + std::size_t(row) * p.dy;
                if (y < first || y >= first + rows)
                    return true;
                rgba.resize(std::size_t(p.width) * 4);
                reader.toRgba16(data, p.width, rgba.data());
                std::uint8_t* line = interlaced ? band.data() + (y - first) * rowSize : band.data();
                for (std::size_t i = 0; i < p.width; ++i) {
                    const std::size_t x = p.x0 + i * p.dx;
                    std::uint8_t* to = line + x * channels * bytes;
                    for (std::size_t c = 0; c < channels; ++c) {
                        const std::uint16_t v = rgba[i * 4 + (m_part == Part::colour ? c : 3)];
                        if (bytes == 2) { // PDF wants 16-bit samples big-endian
                            *to++ = std::uint8_t(v >> 8);
                            *to++ = std::uint8_t(v);
                        } else {
                            *to++ = std::uint8_t(v >> 8);
                        }
                    }
                }
                if (!interlaced)
                    out.write(band.data(), rowSize);
                return true;
            };
            // The same image data as checked, chunk by chunk, or a changed file.
            if (!reader.readImage(&sink) || reader.imageData().size() != m_probe.imageData.size())
                throw SourceChanged(*m_changes, m_page);
            for (qsizetype i = 0; i < m_probe.imageData.size(); ++i)
                if (reader.imageData()[i].crc != m_probe.imageData[i].crc ||
                    reader.imageData()[i].length != m_probe.imageData[i].length)
                    throw SourceChanged(*m_changes, m_page);
            if (interlaced)
                out.write(band.data(), band.size());
        }
        out.finish();
    }

private:
    Probe m_probe;
    SharedChanges m_changes;
    int m_page;
    Part m_part;
};

QPDFObjectHandle name(const char* n) {
    return QPDFObjectHandle::newName(n);
}
QPDFObjectHandle integer(long long v) {
    return QPDFObjectHandle::newInteger(v);
}

QPDFObjectHandle real(double v) {
    return QPDFObjectHandle::newReal(pdfNumber(v));
}

QPDFObjectHandle imageDictionary(const Probe& p) {
    QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
    d.replaceKey("/Type", name("/XObject"));
    d.replaceKey("/Subtype", name("/Image"));
    d.replaceKey("/Width", integer(p.width));
    d.replaceKey("/Height", integer(p.height));
    d.replaceKey("/Interpolate", QPDFObjectHandle::newBool(true));
    return d;
}

// The image XObject of a page, with its data still on disk.
QPDFObjectHandle imageObject(QPDF& pdf, const Probe& p, const SharedChanges& changes, int page,
                             bool& needsPdf15) {
    QPDFObjectHandle image = pdf.newStream();
    QPDFObjectHandle dict = imageDictionary(p);
    switch (p.embedding) {
    case Embedding::pngData: {
        const int colours = p.colourType == 2 ? 3 : 1;
        if (p.colourType == 3) {
            const std::string palette(p.palette.constData(), std::size_t(p.palette.size()));
            dict.replaceKey("/ColorSpace",
                            QPDFObjectHandle::newArray({name("/Indexed"), name("/DeviceRGB"),
                                                        integer(p.palette.size() / 3 - 1),
                                                        QPDFObjectHandle::newString(palette)}));
        } else {
            dict.replaceKey("/ColorSpace", name(colours == 3 ? "/DeviceRGB" : "/DeviceGray"));
        }
        dict.replaceKey("/BitsPerComponent", integer(p.bitDepth));
        needsPdf15 = needsPdf15 || p.bitDepth == 16;
        QPDFObjectHandle parms = QPDFObjectHandle::newDictionary();
        parms.replaceKey("/Predictor", integer(15));
        parms.replaceKey("/Colors", integer(colours));
        parms.replaceKey("/BitsPerComponent", integer(p.bitDepth));
        parms.replaceKey("/Columns", integer(p.width));
        image.replaceDict(dict);
        image.replaceStreamData(std::make_shared<PngDataProvider>(p, changes, page), name("/FlateDecode"),
                                parms);
        break;
    }
    case Embedding::jpegData: {
        static const char* spaces[5] = {nullptr, "/DeviceGray", nullptr, "/DeviceRGB", "/DeviceCMYK"};
        dict.replaceKey("/ColorSpace", name(spaces[p.components]));
        dict.replaceKey("/BitsPerComponent", integer(8));
        if (p.invertedCmyk)
            dict.replaceKey("/Decode", QPDFObjectHandle::parse("[1 0 1 0 1 0 1 0]"));
        image.replaceDict(dict);
        image.replaceStreamData(std::make_shared<JpegDataProvider>(p, changes, page), name("/DCTDecode"),
                                QPDFObjectHandle::newNull());
        break;
    }
    case Embedding::decoded: {
        const bool wide = p.bitDepth == 16;
        needsPdf15 = needsPdf15 || wide;
        dict.replaceKey("/ColorSpace", name("/DeviceRGB"));
        dict.replaceKey("/BitsPerComponent", integer(wide ? 16 : 8));
        if (p.hasAlpha) {
            QPDFObjectHandle mask = pdf.newStream();
            QPDFObjectHandle maskDict = imageDictionary(p);
            maskDict.replaceKey("/ColorSpace", name("/DeviceGray"));
            maskDict.replaceKey("/BitsPerComponent", integer(wide ? 16 : 8));
            mask.replaceDict(maskDict);
            mask.replaceStreamData(
                std::make_shared<DecodedProvider>(p, changes, page, DecodedProvider::Part::alpha),
                name("/FlateDecode"), QPDFObjectHandle::newNull());
            dict.replaceKey("/SMask", mask);
        }
        image.replaceDict(dict);
        image.replaceStreamData(
            std::make_shared<DecodedProvider>(p, changes, page, DecodedProvider::Part::colour),
            name("/FlateDecode"), QPDFObjectHandle::newNull());
        break;
    }
    }
    return image;
}

// A stream compressed here: the writer keeps streams as they are given. A text layer is kilobytes of
// numbers per page, a ToUnicode map a line per character.
QPDFObjectHandle compressedStream(QPDF& pdf, const std::string& content) {
    QPDFObjectHandle stream = pdf.newStream();
    uLongf size = compressBound(uLong(content.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(content.data()), uLong(content.size()), 6) != Z_OK)
        throw OutputFailed("zlib");
    packed.resize(size);
    stream.replaceStreamData(packed, name("/FlateDecode"), QPDFObjectHandle::newNull());
    return stream;
}

// The font of the text layers: one for the document, made only when a page has text.
QPDFObjectHandle textFont(QPDF& pdf, const PDFTextLayer& layer) {
    QPDFObjectHandle fontFile = pdf.newStream();
    const QByteArray program = PDFTextLayer::invisibleFont();
    fontFile.replaceStreamData(program.toStdString(), QPDFObjectHandle::newNull(),
                               QPDFObjectHandle::newNull());
    fontFile.getDict().replaceKey("/Length1", integer(program.size()));

    QPDFObjectHandle descriptor = QPDFObjectHandle::parse(
        "<< /Type /FontDescriptor /FontName /GlintfoldInvisible /Flags 4 /FontBBox [0 " +
        std::to_string(PDFTextLayer::descent) + " " + std::to_string(PDFTextLayer::glyphWidth) + " " +
        std::to_string(PDFTextLayer::ascent) + "] /ItalicAngle 0 /Ascent " +
        std::to_string(PDFTextLayer::ascent) + " /Descent " + std::to_string(PDFTextLayer::descent) +
        " /CapHeight " + std::to_string(PDFTextLayer::ascent) + " /StemV 80 >>");
    descriptor.replaceKey("/FontFile2", fontFile);

    const QPDFObjectHandle glyphMap = compressedStream(pdf, layer.cidToGlyphMap());
    QPDFObjectHandle cidFont = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /GlintfoldInvisible"
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW " +
        std::to_string(PDFTextLayer::glyphWidth) + " >>");
    cidFont.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
    cidFont.replaceKey("/CIDToGIDMap", glyphMap);

    QPDFObjectHandle font = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type0 /BaseFont /GlintfoldInvisible /Encoding /Identity-H >>");
    font.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({pdf.makeIndirectObject(cidFont)}));
    font.replaceKey("/ToUnicode", compressedStream(pdf, layer.toUnicode()));
    return pdf.makeIndirectObject(font);
}

struct TextLayers {
    const PDFExporter::PageTexts* texts = nullptr;
    std::optional<PDFTextLayer> layer;
    QPDFObjectHandle font;
};

void addPage(QPDF& pdf, QPDFPageDocumentHelper& pages, const Probe& p, const SharedChanges& changes,
             int index, PDFPageMode mode, TextLayers& text, bool& needsPdf15) {
    const PDFPageLayout l = PDFExporter::layout(QSizeF(p.width, p.height), p.dpi, mode);
    const QRectF& r = l.imageRect;
    std::string content = "q " + pdfNumber(r.width()) + " 0 0 " + pdfNumber(r.height()) + " " +
                          pdfNumber(r.x()) + " " + pdfNumber(r.y()) + " cm /Im0 Do Q\n";
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", imageObject(pdf, p, changes, index, needsPdf15));
    resources.replaceKey("/XObject", xobjects);
    if (const auto found = text.texts->constFind(p.path); found != text.texts->cend()) {
        if (const std::string words = text.layer->content(*found, r, "Tx"); !words.empty()) {
            content += words;
            QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
            fonts.replaceKey("/Tx", text.font);
            resources.replaceKey("/Font", fonts);
        }
    }

    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", name("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray({integer(0), integer(0), real(l.pageSize.width()),
                                                             real(l.pageSize.height())}));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents",
                    content.size() > 256 ? compressedStream(pdf, content) : pdf.newStream(content));
    pages.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
}

// Who made the document, when, and its title (the file's name), in the Info dictionary and, for
// the archives and readers that look there, the same in an XMP packet.
void describe(QPDF& pdf, const QString& title, const QDateTime& made) {
    const QString producer = QStringLiteral("Glintfold " GLINTFOLD_VERSION);
    const int offset = made.offsetFromUtc();
    const auto zone = [offset](const char* separator) {
        return QString::asprintf("%c%02d%s%02d", offset < 0 ? '-' : '+', std::abs(offset) / 3600, separator,
                                 std::abs(offset) % 3600 / 60);
    };
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title.toStdString()));
    info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(producer.toStdString()));
    info.replaceKey("/CreationDate",
                    QPDFObjectHandle::newString(
                        (made.toString(u"'D:'yyyyMMddHHmmss"_s) + zone("'") + u'\'').toStdString()));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));

    const QString xmp =
        u"<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
        "    xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
        "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
        "   <dc:format>application/pdf</dc:format>\n"
        "   <pdf:Producer>%2</pdf:Producer>\n"
        "   <xmp:CreateDate>%3</xmp:CreateDate>\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"r\"?>"_s.arg(title.toHtmlEscaped(), producer.toHtmlEscaped(),
                                      made.toString(u"yyyy-MM-ddTHH:mm:ss"_s) + zone(":"));
    QPDFObjectHandle metadata = pdf.newStream(xmp.toStdString());
    metadata.getDict().replaceKey("/Type", name("/Metadata"));
    metadata.getDict().replaceKey("/Subtype", name("/XML"));
    pdf.getRoot().replaceKey("/Metadata", metadata);
}

// Writes the document into the open, locked temporary file and proves it: flushed to the disk and
// read back with every page. Throws when a page's file changed (noted in `changes`) or the disk
// refuses.
void writeDocument(const QList<Probe>& pages, PDFPageMode mode, const PDFExporter::PageTexts& texts,
                   const QString& title, const SharedChanges& changes, int fd, const QByteArray& path) {
    {
        QPDF pdf;
        pdf.emptyPDF();
        describe(pdf, title, QDateTime::currentDateTime());
        QPDFPageDocumentHelper document(pdf);
        TextLayers text{&texts, {}, {}};
        QList<const RecognizedPage*> recognised;
        for (const Probe& p : pages)
            if (const auto found = texts.constFind(p.path); found != texts.cend())
                recognised.append(&*found);
        if (!recognised.isEmpty()) {
            text.layer.emplace(recognised);
            text.font = textFont(pdf, *text.layer);
        }
        bool needsPdf15 = false;
        for (qsizetype i = 0; i < pages.size(); ++i)
            addPage(pdf, document, pages[i], changes, int(i), mode, text, needsPdf15);
        CheckedOutput output(fd, *changes);
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&output);
        // Stream data goes out exactly as the providers give it: no second compression, no decoding.
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.setMinimumPDFVersion(needsPdf15 ? "1.5" : "1.4");
        writer.write();
    }
    if (::fsync(fd) != 0) {
        changes->writeError = errno;
        throw OutputFailed("fsync failed");
    }
    QPDF written;
    written.setSuppressWarnings(true);
    written.processFile(path.constData());
    if (QPDFPageDocumentHelper(written).getAllPages().size() != std::size_t(pages.size()) ||
        written.anyWarnings())
        throw OutputFailed("the document does not read back");
}

// Why the document may not go where asked because a capture is there: the destination (links followed)
// is one of the images, the same file under another name, or a picture in a folder being exported.
std::optional<QString> clashWithCaptures(const QString& destination, const QStringList& images) {
    struct stat target;
    const bool exists = ::stat(QFile::encodeName(destination).constData(), &target) == 0;
    const QFileInfo place(destination);
    const bool pictureName =
        CaptureNaming::isImageExtension(CaptureNaming::lowerCaseExtension(place.fileName()));
    const QString folder = place.absoluteDir().canonicalPath();
    QSet<QString> folders;
    for (const QString& image : images) {
        struct stat st;
        if (exists && ::stat(QFile::encodeName(image).constData(), &st) == 0 && st.st_dev == target.st_dev &&
            st.st_ino == target.st_ino)
            return u"내보낼 캡처 중 하나여서 그 위에 쓰지 않습니다."_s;
        if (pictureName)
            folders.insert(QFileInfo(image).absoluteDir().canonicalPath());
    }
    if (pictureName && !folder.isEmpty() && folders.contains(folder))
        return u"캡처 폴더의 이미지 이름이어서 쓰지 않습니다. 이름을 .pdf로 끝나게 해 주세요."_s;
    return std::nullopt;
}

} // namespace

PDFExporter::CheckedImages PDFExporter::check(const QStringList& images) {
    QList<std::optional<Probe>> probes(images.size());
    std::atomic<int> shortage = 0;
    Parallel::forEach(images.size(), Parallel::cores(), [&](qsizetype i, int) {
        int mine = 0;
        probes[i] = ImageProbe::probe(images[i], &mine);
        if (mine)
            shortage = mine;
    });
    CheckedImages checked;
    checked.inputs = images;
    checked.shortage = shortage;
    for (qsizetype i = 0; i < images.size(); ++i) {
        if (probes[i])
            checked.pages.append(*probes[i]);
        else
            checked.skipped.append(images[i]);
    }
    return checked;
}

Result<PDFExportResult, PDFExportError> PDFExporter::write(const CheckedImages& checked,
                                                           const QString& destination, PDFPageMode mode,
                                                           const PageTexts* texts) {
    // A link is followed, and its target replaced in its own folder with its permissions kept;
    // anything but a writable regular file is refused before any work.
    const auto where = FileWriting::destinationFor(destination);
    if (const auto* refused = std::get_if<FileWriting::DestinationRefusal>(&where))
        return PDFExportError::cannotWrite(destination, refused->description());
    const FileWriting::Destination& placeAt = std::get<FileWriting::Destination>(where);
    if (const auto clash =
            clashWithCaptures(placeAt.path, checked.inputs.isEmpty() ? checked.skipped : checked.inputs))
        return PDFExportError::cannotWrite(destination, *clash);
    const QFileInfo target(placeAt.path);
    FileWriting::removeStaleTemporaries(target.absolutePath(), &isTemporaryName);

    // Pages left out for want of file handles would be a shorter book told as complete.
    if (checked.shortage)
        return PDFExportError::outOfResources(systemErrorDescription(checked.shortage));
    QList<Probe> pages = checked.pages;
    QSet<QString> dropped; // changed since the check
    for (;;) {
        if (pages.isEmpty())
            return PDFExportError::noReadableImages();
        const QString temporary = temporaryPath(placeAt.path);
        const QByteArray temporaryName = QFile::encodeName(temporary);
        const std::optional<int> fd = FileWriting::createLockedTemporary(temporary);
        if (!fd)
            return PDFExportError::cannotWrite(destination, systemErrorDescription(errno));
        if (placeAt.mode)
            ::fchmod(*fd, *placeAt.mode);
        std::optional<int> changedPage;
        bool written = false;
        int error = 0;
        const auto changes = std::make_shared<Changes>();
        try {
            writeDocument(pages, mode, texts ? *texts : PageTexts{}, target.completeBaseName(), changes, *fd,
                          temporaryName);
            written = true;
        } catch (const std::exception&) {
            // qpdf 11 rethrows what a stream-data provider throws as a plain runtime_error ("error
            // while getting stream data for …"), so a changed page is told apart through `changes`.
            changedPage = changes->page;
            error = changes->writeError;
            if (changes->shortage) {
                ::close(*fd);
                ::unlink(temporaryName.constData());
                return PDFExportError::outOfResources(systemErrorDescription(changes->shortage));
            }
        }
        // rename() replaces an existing destination in one step, so readers see the old or the new
        // file; it happens while the temporary file is still open and locked.
        bool placed =
            written && ::rename(temporaryName.constData(), QFile::encodeName(placeAt.path).constData()) == 0;
        if (written && !placed)
            error = errno;
        if (::close(*fd) != 0 && placed) {
            placed = false;
            error = errno;
        }
        if (!placed)
            ::unlink(temporaryName.constData());
        if (changedPage) {
            dropped.insert(pages.takeAt(*changedPage).path);
            continue;
        }
        if (!placed)
            return PDFExportError::cannotWrite(destination,
                                               error ? systemErrorDescription(error) : QString());
        break;
    }

    // Skipped files in the order they were given.
    QStringList skipped;
    const QSet<QString> unreadable(checked.skipped.begin(), checked.skipped.end());
    for (const QString& input : checked.inputs.isEmpty() ? checked.skipped : checked.inputs)
        if (unreadable.contains(input) || dropped.contains(input))
            skipped.append(input);
    int withoutText = 0;
    if (texts)
        for (const Probe& p : pages)
            withoutText += !texts->contains(p.path);
    return PDFExportResult{int(pages.size()), skipped, withoutText};
}

Result<PDFExportResult, PDFExportError> PDFExporter::exportPdf(const QStringList& images,
                                                               const QString& destination, PDFPageMode mode,
                                                               const PageTexts* texts) {
    if (images.isEmpty())
        return PDFExportError::noImages();
    return write(check(images), destination, mode, texts);
}

} // namespace glintfold
