#include "PDFExporter.h"

#include "ImageProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent>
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
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace glintfold {

using ImageProbe::Embedding;
using ImageProbe::Probe;

QString PDFExportError::errorDescription() const {
    switch (m_kind) {
    case Kind::cannotWrite:
        return u"PDF 파일을 저장할 수 없습니다: "_s + m_path;
    case Kind::noImages:
        return u"PDF로 만들 이미지가 없습니다."_s;
    case Kind::noReadableImages:
        return u"읽을 수 있는 이미지가 없습니다."_s;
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

std::optional<PDFExporter::LoadedImage> PDFExporter::loadImage(const QString& path) {
    // The probe refuses damaged files and decompression bombs before anything is decoded.
    const auto probed = ImageProbe::probe(path);
    if (!probed)
        return std::nullopt;
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    return LoadedImage{std::move(image), probed->dpi};
}

QString PDFExporter::temporaryPath(const QString& destination) {
    const QFileInfo info(destination);
    return info.absolutePath() + u"/."_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
           u".pdf.tmp"_s;
}

namespace {

// Thrown by a stream-data provider when its file is no longer the one that was checked.
struct SourceChanged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void requireUnchanged(const Probe& p) {
    if (ImageProbe::stampOf(p.path) != std::optional(p.stamp))
        throw SourceChanged("image changed after it was checked");
}

// The checked file, opened for reading, provided it is still the one that was checked.
void openUnchanged(QFile& file, const Probe& p) {
    requireUnchanged(p);
    file.setFileName(p.path);
    if (!file.open(QIODevice::ReadOnly))
        throw SourceChanged("image cannot be read");
}

// The next `length` bytes of the file into the pipeline, in pieces, adding them to `crc` when asked.
void copyTo(Pipeline* pipeline, QFile& file, std::int64_t length, std::uint32_t* crc) {
    QByteArray buffer;
    for (std::int64_t left = length; left > 0;) {
        buffer.resize(qsizetype(std::min<std::int64_t>(left, 256 * 1024)));
        if (file.read(buffer.data(), buffer.size()) != buffer.size())
            throw SourceChanged("image ended early");
        if (crc)
            *crc = libdeflate_crc32(*crc, buffer.constData(), std::size_t(buffer.size()));
        pipeline->write(reinterpret_cast<const unsigned char*>(buffer.constData()),
                        std::size_t(buffer.size()));
        left -= buffer.size();
    }
}

// A PNG's IDAT bytes, concatenated: one zlib stream, which PDF reads with the PNG predictors. Each
// chunk's CRC is checked again on the way, so a file rewritten in place is noticed.
class PngDataProvider final : public QPDFObjectHandle::StreamDataProvider {
public:
    explicit PngDataProvider(Probe probe)
        : m_probe(std::move(probe)) {}

    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
        QFile file;
        openUnchanged(file, m_probe);
        for (const ImageProbe::ByteRange& range : m_probe.imageData) {
            if (!file.seek(range.offset))
                throw SourceChanged("image cannot be read");
            std::uint32_t crc = libdeflate_crc32(0, "IDAT", 4);
            copyTo(pipeline, file, range.length, &crc);
            if (crc != range.crc)
                throw SourceChanged("image data changed");
        }
        pipeline->finish();
    }

private:
    Probe m_probe;
};

// A JPEG file's bytes as they are: PDF's DCTDecode reads JPEG streams directly.
class JpegDataProvider final : public QPDFObjectHandle::StreamDataProvider {
public:
    explicit JpegDataProvider(Probe probe)
        : m_probe(std::move(probe)) {}

    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
        QFile file;
        openUnchanged(file, m_probe);
        copyTo(pipeline, file, m_probe.stamp.size, nullptr);
        if (!file.atEnd())
            throw SourceChanged("image changed while it was read");
        pipeline->finish();
    }

private:
    Probe m_probe;
};

// Images PDF cannot take as stored (interlaced, alpha, transparency): decoded when written, and kept
// lossless as 8 or 16 bits per channel, deflated; the alpha channel goes into a soft mask of its own.
class DecodedProvider final : public QPDFObjectHandle::StreamDataProvider {
public:
    enum class Part { colour, alpha };
    DecodedProvider(Probe probe, Part part, bool sixteenBit)
        : m_probe(std::move(probe))
        , m_part(part)
        , m_wide(sixteenBit) {}

    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
        requireUnchanged(m_probe);
        QImageReader reader(m_probe.path);
        reader.setAutoTransform(false);
        QImage image = reader.read();
        if (image.isNull() || image.size() != QSize(m_probe.width, m_probe.height))
            throw SourceChanged("image no longer decodes");
        image.convertTo(m_wide ? QImage::Format_RGBA64 : QImage::Format_RGBA8888); // not premultiplied
        const int channels = m_part == Part::colour ? 3 : 1;
        const int bytes = m_wide ? 2 : 1;
        QByteArray raw;
        raw.resize(qsizetype(image.width()) * image.height() * channels * bytes);
        auto* out = reinterpret_cast<unsigned char*>(raw.data());
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                for (int c = 0; c < 4; ++c) {
                    if ((m_part == Part::colour) != (c < 3))
                        continue;
                    // RGBA64 holds native-endian 16-bit channels; PDF wants them big-endian.
                    if (m_wide) {
                        const quint16 v = reinterpret_cast<const quint16*>(row)[x * 4 + c];
                        *out++ = uchar(v >> 8);
                        *out++ = uchar(v);
                    } else {
                        *out++ = row[x * 4 + c];
                    }
                }
            }
        }
        image = QImage();
        libdeflate_compressor* c = libdeflate_alloc_compressor(6);
        std::vector<unsigned char> packed(libdeflate_zlib_compress_bound(c, std::size_t(raw.size())));
        const std::size_t n = libdeflate_zlib_compress(c, raw.constData(), std::size_t(raw.size()),
                                                       packed.data(), packed.size());
        libdeflate_free_compressor(c);
        if (n == 0)
            throw SourceChanged("image could not be compressed");
        pipeline->write(packed.data(), n);
        pipeline->finish();
    }

private:
    Probe m_probe;
    Part m_part;
    bool m_wide;
};

QPDFObjectHandle name(const char* n) {
    return QPDFObjectHandle::newName(n);
}
QPDFObjectHandle integer(long long v) {
    return QPDFObjectHandle::newInteger(v);
}

std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

QPDFObjectHandle real(double v) {
    return QPDFObjectHandle::newReal(number(v));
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
QPDFObjectHandle imageObject(QPDF& pdf, const Probe& p, bool& needsPdf15) {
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
        image.replaceStreamData(std::make_shared<PngDataProvider>(p), name("/FlateDecode"), parms);
        break;
    }
    case Embedding::jpegData: {
        static const char* spaces[5] = {nullptr, "/DeviceGray", nullptr, "/DeviceRGB", "/DeviceCMYK"};
        dict.replaceKey("/ColorSpace", name(spaces[p.components]));
        dict.replaceKey("/BitsPerComponent", integer(8));
        if (p.invertedCmyk)
            dict.replaceKey("/Decode", QPDFObjectHandle::parse("[1 0 1 0 1 0 1 0]"));
        image.replaceDict(dict);
        image.replaceStreamData(std::make_shared<JpegDataProvider>(p), name("/DCTDecode"),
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
            mask.replaceStreamData(std::make_shared<DecodedProvider>(p, DecodedProvider::Part::alpha, wide),
                                   name("/FlateDecode"), QPDFObjectHandle::newNull());
            dict.replaceKey("/SMask", mask);
        }
        image.replaceDict(dict);
        image.replaceStreamData(std::make_shared<DecodedProvider>(p, DecodedProvider::Part::colour, wide),
                                name("/FlateDecode"), QPDFObjectHandle::newNull());
        break;
    }
    }
    return image;
}

void addPage(QPDF& pdf, QPDFPageDocumentHelper& pages, const Probe& p, PDFPageMode mode, bool& needsPdf15) {
    const PDFPageLayout l = PDFExporter::layout(QSizeF(p.width, p.height), p.dpi, mode);
    const QRectF& r = l.imageRect;
    const std::string content = "q " + number(r.width()) + " 0 0 " + number(r.height()) + " " +
                                number(r.x()) + " " + number(r.y()) + " cm /Im0 Do Q\n";
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", imageObject(pdf, p, needsPdf15));
    resources.replaceKey("/XObject", xobjects);

    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", name("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray({integer(0), integer(0), real(l.pageSize.width()),
                                                             real(l.pageSize.height())}));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", pdf.newStream(content));
    pages.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
}

} // namespace

PDFExporter::CheckedImages PDFExporter::check(const QStringList& images) {
    static QThreadPool pool; // its own pool: export itself may run on the global one
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    const auto probes = QtConcurrent::blockingMapped<QList<std::optional<Probe>>>(
        &pool, images, [](const QString& path) { return ImageProbe::probe(path); });
    CheckedImages checked;
    for (qsizetype i = 0; i < images.size(); ++i) {
        if (probes[i])
            checked.pages.append(*probes[i]);
        else
            checked.skipped.append(images[i]);
    }
    return checked;
}

Result<PDFExportResult, PDFExportError> PDFExporter::write(const CheckedImages& checked,
                                                           const QString& destination, PDFPageMode mode) {
    if (checked.pages.isEmpty())
        return PDFExportError::noReadableImages();

    const QString temporary = temporaryPath(destination);
    const QByteArray temporaryName = QFile::encodeName(temporary);
    try {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFPageDocumentHelper pages(pdf);
        bool needsPdf15 = false;
        for (const Probe& p : checked.pages)
            addPage(pdf, pages, p, mode, needsPdf15);

        QPDFWriter writer(pdf, temporaryName.constData());
        // Stream data goes out exactly as the providers give it: no second compression, no decoding.
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.setMinimumPDFVersion(needsPdf15 ? "1.5" : "1.4");
        writer.write();
    } catch (const std::exception&) {
        ::unlink(temporaryName.constData()); // it may not exist: the writer could not create it
        return PDFExportError::cannotWrite(destination);
    }

    // rename() replaces an existing destination in one step, so readers see the old or the new file.
    if (::rename(temporaryName.constData(), QFile::encodeName(destination).constData()) != 0) {
        ::unlink(temporaryName.constData());
        return PDFExportError::cannotWrite(destination);
    }
    return PDFExportResult{int(checked.pages.size()), checked.skipped};
}

Result<PDFExportResult, PDFExportError> PDFExporter::exportPdf(const QStringList& images,
                                                               const QString& destination, PDFPageMode mode) {
    if (images.isEmpty())
        return PDFExportError::noImages();
    return write(check(images), destination, mode);
}

} // namespace glintfold
