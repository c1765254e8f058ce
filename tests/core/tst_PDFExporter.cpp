/*
 * Checks the export of pictures to a PDF from page geometry to the behaviour when files, disks or
 * handles fail. Most tests write small pictures into a temporary folder, call exportPdf(), and
 * then inspect the result with qpdf and the poppler tools instead of trusting the exporter's own
 * account. Three promises run through them: picture data goes in unchanged where PDF can hold it,
 * an input that cannot be read is skipped and reported, and a failed export leaves the destination
 * as it was. changedAfterTheCheck() calls the two halves, check() and write(), separately so that
 * it can alter a file in between.
 */
#include "FileWriting.h"
#include "ImageFiles.h"
#include "ImageWriter.h"
#include "PDFExporter.h"
#include "PDFTools.h"
#include "PngChunks.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

// Lets the type travel as a column of a test table. The macro has to stand outside any namespace
// and before the first addColumn() that uses the type.
Q_DECLARE_METATYPE(glintfold::PDFPageMode)
Q_DECLARE_METATYPE(glintfold::test::PngKind)

namespace {

bool near(double a, double b) {
    // Compares with a tolerance of a thousandth of a point. A NaN on either side makes the
    // comparison false, so a layout that lets one through fails.
    return std::abs(a - b) < 1e-3;
}

QString writeJpeg(const QString& path, const QImage& image, double dpi) {
    // The encoder's result is used without a check, so the picture must be one that can be
    // encoded. The path is returned to let callers create a file and name it in one expression.
    test::writeFile(path, ImageWriter::encode(image, ImageFormat::jpeg, dpi, 0.9).value());
    return path;
}

QString writeCapturePng(const QString& path, const QImage& image, double dpi = 72) {
    test::writeFile(path, ImageWriter::encode(image, ImageFormat::png, dpi, 0.9).value());
    return path;
}

QByteArray idatOf(const QByteArray& png) {
    // Joins the payloads of the IDAT chunks without their lengths and checksums. That is the bare
    // zlib stream, the form in which a PDF can hold it, so the tests can search for it there. The
    // bytes must be a readable PNG, as the chunk list is not checked.
    QByteArray data;
    const auto chunks = test::pngChunks(png);
    for (const test::PngChunk& c : *chunks)
        if (c.type == "IDAT")
            data += c.data;
    return data;
}

QImage rgbaOf(const QString& path) {
    // 16 bits a channel is wide enough for the pictures compared here, so files of different pixel
    // formats can be compared without losing anything.
    return QImageReader(path).read().convertToFormat(QImage::Format_RGBA64);
}

} // namespace

class TestPDFExporter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Qt Test runs this slot first and skips the other tests when it fails, so a missing tool
        // is reported once, with the remedy, and not as a series of puzzling failures.
        for (const char* tool : {"qpdf", "pdfimages", "pdftoppm"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                     "qpdf and poppler-utils are installed by scripts/install-deps.sh");
    }

    void layout_data() {
        QTest::addColumn<QSizeF>("pixels");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<PDFPageMode>("mode");
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QRectF>("image");
        const double nan = std::numeric_limits<double>::quiet_NaN(),
                     inf = std::numeric_limits<double>::infinity();
        QTest::newRow("fit at 72 dpi") << QSizeF(1000, 500) << 72.0 << PDFPageMode::fitImage
                                       << QSizeF(1000, 500) << QRectF(0, 0, 1000, 500);
        // 2880 pixels at 144 dpi are 2880 * 72 / 144 = 1440 points, and the page takes exactly the
        // size of the picture.
        QTest::newRow("fit at 144 dpi") << QSizeF(2880, 1800) << 144.0 << PDFPageMode::fitImage
                                        << QSizeF(1440, 900) << QRectF(0, 0, 1440, 900);
        // The picture is 1440 x 900 points, wider than tall, so the page is turned. Margins of 24
        // leave 794 x 547; the width is the tighter limit, 794 / 1440, which gives a height of
        // 496.25 and a lower edge at (595 - 496.25) / 2 = 49.375.
        QTest::newRow("A4 landscape, shrunk") << QSizeF(2880, 1800) << 144.0 << PDFPageMode::a4
                                              << QSizeF(842, 595) << QRectF(24, 49.375, 794, 496.25);
        // A picture smaller than the page keeps its size and is centred: (595 - 100) / 2 = 247.5
        // and (842 - 100) / 2 = 371.
        QTest::newRow("A4 never enlarges") << QSizeF(100, 100) << 72.0 << PDFPageMode::a4 << QSizeF(595, 842)
                                           << QRectF(247.5, 371, 100, 100);
        // The room between the margins is 842 - 48 = 794 points high, and the picture is 3000. The
        // width would allow a factor of 547 / 500, so the height decides.
        const double s = 794.0 / 3000;
        QTest::newRow("A4 tall, limited by height")
            << QSizeF(500, 3000) << 72.0 << PDFPageMode::a4 << QSizeF(595, 842)
            << QRectF((595 - 500 * s) / 2, 24, 500 * s, 794);
        // Only a picture wider than tall turns the page. The square is limited by the width, 595 -
        // 48 = 547, and centred vertically at (842 - 547) / 2 = 147.5.
        QTest::newRow("A4 square is portrait") << QSizeF(2000, 2000) << 72.0 << PDFPageMode::a4
                                               << QSizeF(595, 842) << QRectF(24, 147.5, 547, 547);
        // This row and the next three give resolutions that cannot be divided by or make no sense.
        // They count as 72 dpi, so a pixel becomes a point and the page keeps the pixel size.
        QTest::newRow("dpi 0") << QSizeF(300, 200) << 0.0 << PDFPageMode::fitImage << QSizeF(300, 200)
                               << QRectF(0, 0, 300, 200);
        QTest::newRow("dpi negative") << QSizeF(300, 200) << -144.0 << PDFPageMode::fitImage
                                      << QSizeF(300, 200) << QRectF(0, 0, 300, 200);
        QTest::newRow("dpi infinite")
            << QSizeF(300, 200) << inf << PDFPageMode::fitImage << QSizeF(300, 200) << QRectF(0, 0, 300, 200);
        QTest::newRow("dpi NaN") << QSizeF(300, 200) << nan << PDFPageMode::fitImage << QSizeF(300, 200)
                                 << QRectF(0, 0, 300, 200);
    }

    void layout() {
        QFETCH(QSizeF, pixels);
        QFETCH(double, dpi);
        QFETCH(PDFPageMode, mode);
        QFETCH(QSizeF, page);
        QFETCH(QRectF, image);
        const PDFPageLayout l = PDFExporter::layout(pixels, dpi, mode);
        QVERIFY(near(l.pageSize.width(), page.width()) && near(l.pageSize.height(), page.height()));
        QVERIFY2(near(l.imageRect.x(), image.x()) && near(l.imageRect.y(), image.y()) &&
                     near(l.imageRect.width(), image.width()) && near(l.imageRect.height(), image.height()),
                 qPrintable(u"%1 %2 %3 %4"_s.arg(l.imageRect.x())
                                .arg(l.imageRect.y())
                                .arg(l.imageRect.width())
                                .arg(l.imageRect.height())));
    }

    void pagesInOrderSkippingUnreadable() {
        QTemporaryDir dir;
        const QString a = writeCapturePng(dir.filePath(u"a.png"_s), test::screenLikeImage(300, 200), 144);
        const QString junk = dir.filePath(u"notes.png"_s);
        test::writeFile(junk, "this is text, not a picture");
        const QString b = writeJpeg(dir.filePath(u"b.jpg"_s), test::screenLikeImage(120, 240), 72);
        const QString pdf = dir.filePath(u"out.pdf"_s);

        const auto r = PDFExporter::exportPdf({a, junk, b}, pdf, PDFPageMode::fitImage);
        QVERIFY(r.ok());
        // The text file between the two pictures costs no page and does not stop the export: two
        // pages, with its path in the list of skipped files.
        QCOMPARE(r.value(), (PDFExportResult{2, {junk}}));
        QVERIFY(test::pdfChecksClean(pdf));
        // The expected sizes are in points, one pixel for each: 300 x 200 at 144 dpi becomes 150 x
        // 100, and the JPEG at 72 dpi keeps its 120 x 240. Their order also proves the page order.
        QCOMPARE(test::renderedPageSizes(pdf, dir.filePath(u"pages"_s)),
                 (QList{QSize(150, 100), QSize(120, 240)}));
        // The JPEG went in byte for byte; the PNG's compressed rows went in as they were.
        const QStringList images = test::extractedImages(pdf, dir.filePath(u"images"_s));
        QCOMPARE(images.size(), 2);
        QCOMPARE(test::readFile(images[1]), test::readFile(b));
        // Finding the PNG's own compressed data inside the PDF shows that it was neither unpacked
        // nor compressed again. The comparison of pixels below shows that the PDF also describes
        // those bytes correctly.
        QVERIFY(test::readFile(pdf).contains(idatOf(test::readFile(a))));
        QCOMPARE(rgbaOf(images[0]), rgbaOf(a));
        // Nothing but the PDF is left in the folder.
        QCOMPARE(test::entriesOf(dir.path()).filter(u".tmp"_s), QStringList());
    }

    void pngKinds_data() {
        // The fields of a kind are width, height, PNG colour type, bit depth, interlacing,
        // transparency and dpi. The colour types are 0 grey, 2 RGB, 3 palette, 4 grey with alpha
        // and 6 RGBA.
        QTest::addColumn<test::PngKind>("kind");
        QTest::addColumn<bool>("passedThrough"); // the IDAT bytes are in the PDF as they are
        QTest::newRow("RGB 8") << test::PngKind{31, 17, 2, 8} << true;
        QTest::newRow("RGB 16") << test::PngKind{31, 17, 2, 16} << true;
        QTest::newRow("grey 8") << test::PngKind{31, 17, 0, 8} << true;
        QTest::newRow("grey 16") << test::PngKind{20, 7, 0, 16} << true;
        // 13 pixels of 1 bit take two bytes with three bits left over, so a reader that ignored
        // the padding at the end of a row would shift the rows after it.
        QTest::newRow("grey 1 bit, odd width") << test::PngKind{13, 5, 0, 1} << true;
        QTest::newRow("palette 8") << test::PngKind{31, 17, 3, 8} << true;
        QTest::newRow("palette 4") << test::PngKind{31, 17, 3, 4} << true;
        // PDF keeps transparency in a separate mask image, so from here on the rows with alpha
        // need their pixels taken apart and cannot keep the original stream.
        QTest::newRow("palette with transparency") << test::PngKind{31, 17, 3, 8, false, true} << false;
        QTest::newRow("grey with transparency") << test::PngKind{31, 17, 0, 8, false, true} << false;
        QTest::newRow("RGBA 8") << test::PngKind{31, 17, 6, 8} << false;
        QTest::newRow("RGBA 16") << test::PngKind{31, 17, 6, 16} << false;
        QTest::newRow("grey and alpha") << test::PngKind{31, 17, 4, 8} << false;
        // Interlaced data stores the picture in seven passes and not row by row, an order PDF does
        // not know, so it has to be rewritten even without alpha.
        QTest::newRow("interlaced RGB") << test::PngKind{31, 17, 2, 8, true} << false;
        QTest::newRow("at 144 dpi") << test::PngKind{40, 20, 2, 8, false, false, 144} << true;
    }

    void pngKinds() {
        QFETCH(test::PngKind, kind);
        QFETCH(bool, passedThrough);
        QTemporaryDir dir;
        const QString source = dir.filePath(u"in.png"_s);
        // The helper returns the picture it wrote, which is the reference for the comparisons
        // below.
        const QImage expected = test::writePng(source, kind);
        QVERIFY(!expected.isNull());
        const QString pdf = dir.filePath(u"out.pdf"_s);
        const auto r = PDFExporter::exportPdf({source}, pdf, PDFPageMode::fitImage);
        QVERIFY(r.ok());
        QCOMPARE(r.value().pageCount, 1);
        QVERIFY(test::pdfChecksClean(pdf));

        // A kind without a resolution is taken as 72 dpi, factor 1. With 144 the factor is 0.5,
        // and 40 x 20 pixels give a page of 20 x 10.
        const double scale = kind.dpi > 0 ? 72 / kind.dpi : 1.0;
        QCOMPARE(test::renderedPageSizes(pdf, dir.filePath(u"pages"_s)),
                 QList{QSize(int(std::lround(kind.width * scale)), int(std::lround(kind.height * scale)))});
        // Works in both directions: a stream that should be kept must be found, and one that had
        // to be rebuilt must not be.
        QCOMPARE(test::readFile(pdf).contains(idatOf(test::readFile(source))), passedThrough);

        // The image keeps its depth: 16-bit samples stay 16-bit.
        const QByteArray list = test::run(u"pdfimages"_s, {u"-list"_s, pdf});
        // Data passed through keeps its own depth, 1 or 4 bits included. Rebuilt data is 8 bits a
        // sample, unless the source had 16.
        const int depth = kind.bitDepth == 16 ? 16 : (passedThrough ? kind.bitDepth : 8);
        // The spaces around the number make it match a whole entry of the table, so that 8 is not
        // found inside a longer number.
        QVERIFY2(list.contains(QByteArray(" ") + QByteArray::number(depth) + "  "), list.constData());

        const bool alpha = expected.hasAlphaChannel();
        if (kind.bitDepth == 16) {
            // pdfimages reduces to 8 bits (and wraps near the top), so check the exact 16-bit samples
            // that qpdf decodes from the stream (Flate, then the PNG predictor).
            const QByteArray raw = test::decodedStream(pdf, 1);
            const int colours = kind.colourType == 0 ? 1 : 3;
            const QImage wide = expected.convertToFormat(QImage::Format_RGBA64);
            // Two bytes a sample and no filter bytes or padding: RGB of 31 x 17 pixels gives 31 *
            // 17 * 3 * 2 = 3162 bytes. For RGBA the stream still has three colours, because alpha
            // is stored apart.
            QCOMPARE(raw.size(), qsizetype(kind.width) * kind.height * colours * 2);
            // The samples follow each other without gaps between rows, high byte first, so one
            // pointer moving two bytes at a time runs through the whole picture.
            const auto* samples = reinterpret_cast<const uchar*>(raw.constData());
            for (int y = 0; y < kind.height; ++y)
                for (int x = 0; x < kind.width; ++x) {
                    const QRgba64 px = reinterpret_cast<const QRgba64*>(wide.constScanLine(y))[x];
                    const quint16 want[3] = {px.red(), px.green(), px.blue()};
                    for (int c = 0; c < colours; ++c, samples += 2)
                        QCOMPARE(quint16(samples[0] << 8 | samples[1]), want[c]);
                }
            return;
        }
        const QStringList images = test::decodedImages(pdf, dir.filePath(u"images"_s));
        QCOMPARE(images.size(), alpha ? 2 : 1); // a soft mask comes out as an image of its own
        const QImage pixels = expected.convertToFormat(QImage::Format_RGBA8888);
        // The colour image comes first and its mask second. Neither may be touched before the
        // count above has been checked, since the list would be too short.
        const QImage colour = QImageReader(images[0]).read().convertToFormat(QImage::Format_RGBA8888);
        const QImage mask =
            alpha ? QImageReader(images[1]).read().convertToFormat(QImage::Format_Grayscale8) : QImage();
        QCOMPARE(colour.size(), pixels.size());
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) {
                const uchar* s = pixels.constScanLine(y) + 4 * x;
                const uchar* c = colour.constScanLine(y) + 4 * x;
                // Pixels are compared exactly, without a tolerance, because none of these
                // conversions may lose anything. The message names the first pixel that differs.
                for (int k = 0; k < 3; ++k)
                    QVERIFY2(
                        s[k] == c[k],
                        qPrintable(
                            u"pixel %1,%2 channel %3: %4 vs %5"_s.arg(x).arg(y).arg(k).arg(s[k]).arg(c[k])));
                if (alpha)
                    QCOMPARE(mask.constScanLine(y)[x], s[3]);
            }
    }

    void jpegKinds_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("RGB") << u"rgb"_s;
        QTest::newRow("grey") << u"grey"_s;
        QTest::newRow("CMYK") << u"cmyk"_s;
    }

    void jpegKinds() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString source = dir.filePath(u"in.jpg"_s);
        if (kind == u"cmyk"_s) {
            // The CMYK file comes from a helper of its own; the other two kinds are saved through
            // QImage.
            QVERIFY(test::writeCmykJpeg(source, 40, 30));
        } else {
            QImage image = test::screenLikeImage(40, 30);
            if (kind == u"grey"_s)
                image = image.convertToFormat(QImage::Format_Grayscale8);
            // Without a known resolution the page size would depend on what Qt writes by default.
            // 2835 dots per metre make one pixel one point, hence the page of 40 x 30 below.
            image.setDotsPerMeterX(2835); // 72 dpi
            image.setDotsPerMeterY(2835);
            QVERIFY(image.save(source, "JPEG", 90));
        }
        const QString pdf = dir.filePath(u"out.pdf"_s);
        QVERIFY(PDFExporter::exportPdf({source}, pdf, PDFPageMode::fitImage).ok());
        QVERIFY(test::pdfChecksClean(pdf));
        QCOMPARE(test::renderedPageSizes(pdf, dir.filePath(u"pages"_s)), QList{QSize(40, 30)});
        const QStringList images = test::extractedImages(pdf, dir.filePath(u"images"_s));
        QCOMPARE(images.size(), 1);
        // Equal bytes mean that the JPEG was embedded as it is. Encoding it again would lose
        // quality, and for CMYK it could change the colours too.
        QCOMPARE(test::readFile(images[0]), test::readFile(source));
    }

    void jpegResolution() {
        QTemporaryDir dir;
        const QString source = writeJpeg(dir.filePath(u"a.jpg"_s), test::screenLikeImage(288, 144), 144);
        const QString pdf = dir.filePath(u"out.pdf"_s);
        QVERIFY(PDFExporter::exportPdf({source}, pdf, PDFPageMode::fitImage).ok());
        // The resolution comes from the JPEG's own header: 288 x 144 pixels at 144 dpi are 144 x
        // 72 points.
        QCOMPARE(test::renderedPageSizes(pdf, dir.filePath(u"pages"_s)), QList{QSize(144, 72)});
    }

    void a4Pages() {
        QTemporaryDir dir;
        const QString wide =
            writeCapturePng(dir.filePath(u"wide.png"_s), test::screenLikeImage(2880, 1800), 144);
        const QString small = writeCapturePng(dir.filePath(u"small.png"_s), test::screenLikeImage(100, 100));
        const QString pdf = dir.filePath(u"out.pdf"_s);
        QVERIFY(PDFExporter::exportPdf({wide, small}, pdf, PDFPageMode::a4).ok());
        QVERIFY(test::pdfChecksClean(pdf));
        QCOMPARE(test::renderedPageSizes(pdf, dir.filePath(u"pages"_s)),
                 (QList{QSize(842, 595), QSize(595, 842)}));
        const QByteArray bytes = test::readFile(pdf);
        // The six numbers before cm are the matrix that scales the unit square to 794 x 496.25 and
        // moves it to (24, 49.375), the same figures as in layout_data(). Searching the raw bytes
        // works only while the page content is stored uncompressed.
        QVERIFY(bytes.contains("q 794 0 0 496.25 24 49.375 cm /Im0 Do Q"));
        QVERIFY(bytes.contains("q 100 0 0 100 247.5 371 cm /Im0 Do Q"));
    }

    // The document says what it is, in the Info dictionary and the same in its XMP packet: its title
    // (the file's name, plain text whatever it holds), the program that made it, and when.
    void documentSaysWhatItIs_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << u"book.pdf"_s << u"book"_s;
        QTest::newRow("Korean, with spaces") << u"회의 자료 1권.pdf"_s << u"회의 자료 1권"_s;
        // Only the final .pdf may be removed, so the dot in v1.2 stays. The angle brackets,
        // ampersand and quotes would break the XMP packet if they were not escaped.
        QTest::newRow("markup and dots") << u"<R&D> \"v1.2\".pdf"_s << u"<R&D> \"v1.2\""_s;
    }

    void documentSaysWhatItIs() {
        QFETCH(QString, fileName);
        QFETCH(QString, title);
        QTemporaryDir dir;
        const QString source = writeCapturePng(dir.filePath(u"a.png"_s), test::screenLikeImage(20, 10));
        const QString pdf = dir.filePath(fileName);
        // PDF dates hold whole seconds, so the recorded time can lie slightly before the real one.
        // A second on either side keeps that from failing the test.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QVERIFY(PDFExporter::exportPdf({source}, pdf, PDFPageMode::fitImage).ok());
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        QHash<QString, QString> info;
        for (const QString& line :
             QString::fromUtf8(test::run(u"pdfinfo"_s, {u"-enc"_s, u"UTF-8"_s, u"-isodates"_s, pdf}))
                 .split(u'\n')) {
            // Splits at the first colon only, because the times in the values contain colons too.
            // Lines without a name before the colon are passed over.
            const qsizetype colon = line.indexOf(u':');
            if (colon > 0)
                info.insert(line.left(colon), line.mid(colon + 1).trimmed());
        }
        QCOMPARE(info.value(u"Title"_s), title);
        QCOMPARE(info.value(u"Producer"_s), u"Glintfold " GLINTFOLD_VERSION ""_s);
        const QDateTime made = QDateTime::fromString(info.value(u"CreationDate"_s), Qt::ISODate);
        QVERIFY2(made.isValid() && made >= before && made <= after,
                 qPrintable(info.value(u"CreationDate"_s)));
        // The XMP packet says the same, its markup escaped.
        const QString xmp = QString::fromUtf8(test::run(u"pdfinfo"_s, {u"-meta"_s, pdf}));
        QVERIFY2(xmp.contains(u"<rdf:li xml:lang=\"x-default\">"_s + title.toHtmlEscaped() + u"</rdf:li>"_s),
                 qPrintable(xmp));
        QVERIFY(xmp.contains(u"<pdf:Producer>Glintfold " GLINTFOLD_VERSION "</pdf:Producer>"_s));
        // 16 is the length of the opening tag, so start points at the date itself, which runs up
        // to the next angle bracket.
        const qsizetype start = xmp.indexOf(u"<xmp:CreateDate>"_s) + 16;
        // Both places must hold the same moment, so the exporter has to take the time once and use
        // it twice.
        QCOMPARE(QDateTime::fromString(xmp.mid(start, xmp.indexOf(u'<', start) - start), Qt::ISODate), made);
        QVERIFY(test::readFile(pdf).contains("/Interpolate true"));
        QCOMPARE(test::run(u"qpdf"_s, {u"--check"_s, pdf}).contains("No syntax or stream encoding errors"),
                 true);
    }

    void unreadableInputs_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray png =
            ImageWriter::encode(test::screenLikeImage(64, 48), ImageFormat::png, 72, 0.9).value();
        const QByteArray jpeg =
            ImageWriter::encode(test::screenLikeImage(64, 48), ImageFormat::jpeg, 72, 0.9).value();
        // The bytes of each row are saved under the name bad.png, the JPEG ones too, so what
        // decides is the content and not the extension.
        QTest::newRow("text named .png") << QByteArray("hello\n");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("PNG without IEND") << test::withoutIend(png);
        QTest::newRow("PNG cut in the middle") << png.left(png.size() / 2);
        QTest::newRow("PNG with a bad CRC") << test::withBadCrc(png);
        QTest::newRow("PNG with short image data") << test::withShortImageData(png);
        QTest::newRow("PNG signature only") << png.left(8);
        // The size asked for is 100000 x 100000, ten thousand million pixels in a small file. It
        // has to be skipped like any other unreadable input.
        QTest::newRow("decompression bomb") << test::decompressionBomb(100000, 100000);
        // PNG defines the row filters 0 to 4, so a row marked 5 cannot be restored even though the
        // compressed data around it is in order.
        QTest::newRow("PNG with row filter type 5") << test::withRowFilterType(png, 10, 5);
        // The capital first letter marks a chunk as critical: a reader that does not know it must
        // not show the picture as if the chunk were absent.
        QTest::newRow("PNG with an unknown critical chunk") << test::withChunkAfterHeader(png, "ZZZZ", "x");
        QTest::newRow("JPEG cut short") << jpeg.left(jpeg.size() * 2 / 3);
        QTest::newRow("JPEG header only") << jpeg.left(200);
    }

    void unreadableInputs() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString good = writeCapturePng(dir.filePath(u"good.png"_s), test::screenLikeImage(10, 10));
        const QString bad = dir.filePath(u"bad.png"_s);
        test::writeFile(bad, bytes);
        const QString pdf = dir.filePath(u"out.pdf"_s);
        const auto r = PDFExporter::exportPdf({bad, good, bad}, pdf, PDFPageMode::fitImage);
        QVERIFY(r.ok());
        // The same bad file stands before and after the good one. It is listed once for each time
        // it was given, and the page between is still made.
        QCOMPARE(r.value(), (PDFExportResult{1, {bad, bad}}));
        QVERIFY(test::pdfChecksClean(pdf));
    }

    void errors_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("kind");
        QTest::newRow("no images") << u"none"_s << int(PDFExportError::Kind::noImages);
        QTest::newRow("none readable") << u"junk"_s << int(PDFExportError::Kind::noReadableImages);
        QTest::newRow("missing files") << u"missing"_s << int(PDFExportError::Kind::noReadableImages);
        QTest::newRow("folder does not exist") << u"no folder"_s << int(PDFExportError::Kind::cannotWrite);
        QTest::newRow("destination is a folder") << u"folder"_s << int(PDFExportError::Kind::cannotWrite);
    }

    void errors() {
        QFETCH(QString, situation);
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString good = writeCapturePng(dir.filePath(u"good.png"_s), test::screenLikeImage(10, 10));
        // Starts from a case that would succeed; each situation then changes either the inputs or
        // the destination, so the error can have only that cause.
        QStringList inputs{good};
        QString pdf = dir.filePath(u"out.pdf"_s);
        if (situation == u"none"_s)
            inputs.clear();
        if (situation == u"junk"_s) {
            test::writeFile(dir.filePath(u"x.png"_s), "junk");
            inputs = {dir.filePath(u"x.png"_s)};
        }
        if (situation == u"missing"_s)
            inputs = {dir.filePath(u"gone.png"_s), dir.filePath(u"also-gone.jpg"_s)};
        if (situation == u"no folder"_s)
            pdf = dir.filePath(u"missing/out.pdf"_s);
        if (situation == u"folder"_s) {
            QVERIFY(QDir(dir.path()).mkdir(u"out.pdf"_s));
            // The folder is not empty, so an export that removed it to make room for the document
            // would be caught by the loss of this file.
            test::writeFile(pdf + u"/keep.txt"_s, "keep");
        }
        // Taken after the situation is set up, so that whatever differs afterwards was left by the
        // export.
        const QStringList before = test::entriesOf(dir.path());
        const auto r = PDFExporter::exportPdf(inputs, pdf, PDFPageMode::fitImage);
        QVERIFY(!r.ok());
        QCOMPARE(int(r.error().kind()), kind);
        QCOMPARE(test::entriesOf(dir.path()), before); // no temporary file, nothing else
        if (situation == u"folder"_s)
            QCOMPARE(test::readFile(pdf + u"/keep.txt"_s), QByteArray("keep"));
    }

    void errorTexts() {
        QCOMPARE(PDFExportError::cannotWrite(u"/x/a.pdf"_s).errorDescription(),
                 u"PDF 파일을 저장할 수 없습니다: /x/a.pdf"_s);
        // A reason, when there is one, follows the path in parentheses; without one the
        // parentheses are left out as well.
        QCOMPARE(PDFExportError::cannotWrite(u"/x/a.pdf"_s, u"저장할 폴더가 없습니다."_s).errorDescription(),
                 u"PDF 파일을 저장할 수 없습니다: /x/a.pdf (저장할 폴더가 없습니다.)"_s);
        QCOMPARE(PDFExportError::noImages().errorDescription(), u"PDF로 만들 이미지가 없습니다."_s);
        QCOMPARE(PDFExportError::noReadableImages().errorDescription(), u"읽을 수 있는 이미지가 없습니다."_s);
        QVERIFY(PDFExportError::cannotWrite(u"a"_s) == PDFExportError::cannotWrite(u"a"_s));
        // Two errors of one kind are still different when their paths differ.
        QVERIFY(!(PDFExportError::cannotWrite(u"a"_s) == PDFExportError::cannotWrite(u"b"_s)));
    }

    // What stands at the destination: a link is followed and its target replaced (with its
    // permissions, the link kept); what is not a writable regular file is refused, untouched.
    void destinations_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("why"); // empty: written
        QTest::newRow("a link to a document") << u"link"_s << QString();
        QTest::newRow("a link to a link to a document") << u"link to link"_s << QString();
        QTest::newRow("a link to a new file") << u"dangling"_s << QString();
        QTest::newRow("a document of mode 0640") << u"0640"_s << QString();
        QTest::newRow("a read-only document") << u"0444"_s << u"읽기 전용 파일이어서 바꿀 수 없습니다."_s;
        QTest::newRow("a FIFO") << u"fifo"_s
                                << u"그 자리에 있는 것이 일반 파일이 아니어서 바꿀 수 없습니다."_s;
        QTest::newRow("a device") << u"device"_s
                                  << u"그 자리에 있는 것이 일반 파일이 아니어서 바꿀 수 없습니다."_s;
        QTest::newRow("a link to a folder")
            << u"link to folder"_s << u"그 자리에 있는 것이 일반 파일이 아니어서 바꿀 수 없습니다."_s;
        QTest::newRow("a missing folder") << u"no folder"_s << u"저장할 폴더가 없습니다."_s;
    }

    void destinations() {
        QFETCH(QString, situation);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString source = writeCapturePng(dir.filePath(u"a.png"_s), test::screenLikeImage(30, 20));
        QVERIFY(QDir(dir.path()).mkdir(u"elsewhere"_s));
        // The real file lies in another folder than the link, so replacing the link itself and
        // replacing its target give results that can be told apart.
        const QString target = dir.filePath(u"elsewhere/real.pdf"_s);
        QString pdf = dir.filePath(u"out.pdf"_s);
        QString kept; // a file that must come out unchanged
        if (situation == u"link"_s || situation == u"link to link"_s) {
            test::writeFile(target, "old");
            // The link holds a relative path, which counts from the folder of the link and not
            // from the working directory of the process. In the second situation the chain is
            // out.pdf, middle.pdf, elsewhere/real.pdf.
            QVERIFY(QFile::link(u"elsewhere/real.pdf"_s,
                                situation == u"link"_s ? pdf : dir.filePath(u"middle.pdf"_s)));
            if (situation == u"link to link"_s)
                QVERIFY(QFile::link(u"middle.pdf"_s, pdf));
        }
        // The target does not exist yet, but its folder does: the export has to create the file
        // there and leave the link in place.
        if (situation == u"dangling"_s)
            QVERIFY(QFile::link(target, pdf));
        if (situation == u"0640"_s || situation == u"0444"_s) {
            // The content goes in before the mode is set, since a file of mode 0444 could no
            // longer be opened for writing by an ordinary user.
            test::writeFile(pdf, "old");
            ::chmod(QFile::encodeName(pdf).constData(), situation == u"0640"_s ? 0640 : 0444);
            if (situation == u"0444"_s)
                kept = pdf;
        }
        if (situation == u"fifo"_s)
            QCOMPARE(::mkfifo(QFile::encodeName(pdf).constData(), 0600), 0);
        if (situation == u"device"_s)
            pdf = u"/dev/full"_s; // refused before anything is written
        if (situation == u"link to folder"_s)
            QVERIFY(QFile::link(dir.filePath(u"elsewhere"_s), pdf));
        if (situation == u"no folder"_s)
            pdf = dir.filePath(u"gone/out.pdf"_s);
        // Only the read-only document has to be compared, so reading is limited to it. Reading the
        // FIFO here would wait for a writer that never comes.
        const QByteArray keptBefore = kept.isEmpty() ? QByteArray() : test::readFile(kept);
        const auto r = PDFExporter::exportPdf({source}, pdf, PDFPageMode::fitImage);
        if (!why.isEmpty()) {
            QVERIFY(!r.ok());
            QCOMPARE(r.error().why(), why);
            if (!kept.isEmpty())
                QCOMPARE(test::readFile(kept), keptBefore);
            if (situation == u"fifo"_s)
                QVERIFY(QFileInfo(pdf).isSymLink() || !QFileInfo(pdf).isFile());
            // A refused export must not leave a half-written file beside the destination either.
            QVERIFY(!test::entriesOf(dir.path()).join(u' ').contains(u".tmp"_s));
            return;
        }
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().errorDescription()));
        // The link to a folder also starts with this word, but it has been refused and has
        // returned above. What is left are the two links to a document and the one to a new file.
        const bool linked = situation.startsWith(u"link"_s) || situation == u"dangling"_s;
        if (linked) {
            QVERIFY(QFileInfo(pdf).isSymLink()); // still a link
            QVERIFY(test::pdfChecksClean(target));
        } else {
            QVERIFY(test::pdfChecksClean(pdf));
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(pdf).constData(), &st), 0);
            // The mask removes the bits for the file type and leaves the permissions. A newly
            // created file would not get 0640 by itself, so the exporter must copy the mode of the
            // old document.
            QCOMPARE(st.st_mode & 07777, mode_t(0640)); // kept
        }
    }

    // The document never goes over a capture: not over one being exported (under its own name, through
    // a link or a hard link), nor over another picture of the folder; a PDF beside them is written.
    void neverOverACapture_data() {
        QTest::addColumn<QString>("destination"); // in the capture folder
        QTest::addColumn<QString>("why");         // empty: written
        const QString among = u"내보낼 캡처 중 하나여서 그 위에 쓰지 않습니다."_s;
        const QString picture =
            u"캡처 폴더의 이미지 이름이어서 쓰지 않습니다. 이름을 .pdf로 끝나게 해 주세요."_s;
        QTest::newRow("one of the images") << u"capture-0001.png"_s << among;
        // The names link.pdf and hard.pdf look harmless, so these two rows pass only if the
        // exporter compares the files themselves and not their names.
        QTest::newRow("a link to one of them") << u"link.pdf"_s << among;
        QTest::newRow("a hard link to one of them") << u"hard.pdf"_s << among;
        QTest::newRow("another capture of the folder") << u"capture-0003.png"_s << picture;
        // No such file exists, and its extension is in capitals: the name alone is enough for a
        // refusal, whatever its case.
        QTest::newRow("a new picture name in the folder") << u"capture-0009.JPG"_s << picture;
        QTest::newRow("a document beside them") << u"book.pdf"_s << QString();
    }

    void neverOverACapture() {
        QFETCH(QString, destination);
        QFETCH(QString, why);
        QTemporaryDir dir;
        QStringList images;
        for (const QString& name : {u"capture-0001.png"_s, u"capture-0002.png"_s, u"capture-0003.png"_s})
            images.append(writeCapturePng(dir.filePath(name), test::screenLikeImage(30, 20)));
        QVERIFY(QFile::link(images[0], dir.filePath(u"link.pdf"_s)));
        QCOMPARE(::link(QFile::encodeName(images[1]).constData(),
                        QFile::encodeName(dir.filePath(u"hard.pdf"_s)).constData()),
                 0);
        QList<QByteArray> before;
        for (const QString& image : images)
            before.append(test::readFile(image));
        // Only the first two pictures are exported. The third stands for a capture that merely
        // shares the folder and must be protected too.
        const auto r =
            PDFExporter::exportPdf(images.mid(0, 2), dir.filePath(destination), PDFPageMode::fitImage);
        // Compared before the outcome is looked at, so damage to a picture is found whether the
        // export claims success or failure.
        for (qsizetype i = 0; i < images.size(); ++i)
            QCOMPARE(test::readFile(images[i]), before[i]);
        if (why.isEmpty()) {
            QVERIFY(r.ok());
            QVERIFY(test::pdfChecksClean(dir.filePath(destination)));
            return;
        }
        QVERIFY(!r.ok());
        QCOMPARE(r.error().kind(), PDFExportError::Kind::cannotWrite);
        QCOMPARE(r.error().why(), why);
        QVERIFY(!test::entriesOf(dir.path()).join(u' ').contains(u".tmp"_s));
    }

    // Out of file handles (`ulimit -n`), pages that cannot be opened are no fault of theirs: the
    // export fails and says why, rather than leave them out of a book it calls complete.
    void outOfFileHandles_data() {
        QTest::addColumn<int>("spare"); // handles left beyond those open now
        QTest::newRow("none left") << 0;
        QTest::newRow("a few left for 60 pages") << 3;
    }

    void outOfFileHandles() {
        QFETCH(int, spare);
        QTemporaryDir dir;
        QStringList images;
        for (int i = 1; i <= 60; ++i)
            images.append(writeCapturePng(dir.filePath(u"capture-%1.png"_s.arg(i, 4, 10, QChar(u'0'))),
                                          test::screenLikeImage(40, 30)));
        const QString pdf = dir.filePath(u"book.pdf"_s);
        // The lowered limit must not reach the tests that follow, so the export runs in a child
        // process. The child leaves through _exit(), because returning would destroy its copy of
        // the QTemporaryDir and delete the folder that the parent still needs.
        const pid_t child = ::fork();
        if (child == 0) {
            int highest = 0;
            // The names in this folder are the numbers of the open handles. QDir::System is needed
            // to include those that are pipes or terminals and not regular files.
            for (const QString& fd : QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System))
                highest = std::max(highest, fd.toInt());
            // The limit is one above the highest number allowed. With 9 as the highest handle and
            // 3 to spare it becomes 13, so 10, 11 and 12 can still be opened.
            const rlimit limit{rlim_t(highest + 1 + spare), rlim_t(highest + 1 + spare)};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                ::_exit(2);
            const auto r = PDFExporter::exportPdf(images, pdf, PDFPageMode::fitImage);
            // Success counts only with all 60 pages. Exit code 2 means that the limit could not be
            // set, 3 a document with pages missing, and 4 a failure with some other reason.
            if (r.ok())
                ::_exit(r.value().skipped.isEmpty() && r.value().pageCount == 60 ? 0 : 3);
            const bool told =
                r.error().kind() == PDFExportError::Kind::outOfResources &&
                r.error().errorDescription() ==
                    u"PDF를 만들지 못했습니다: 열린 파일이 너무 많습니다. 다른 프로그램을 닫거나 한도를 "
                    u"늘린 뒤 다시 해 주세요."_s;
            // The handles may also run out at the destination and not at a page, which is reported
            // as a failure to write with the same cause.
            const bool cannotWrite = r.error().kind() == PDFExportError::Kind::cannotWrite &&
                                     r.error().why() == u"열린 파일이 너무 많습니다."_s;
            ::_exit(told || cannotWrite ? 0 : 4);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // False when the child was ended by a signal, so a crash is not mistaken for one of the
        // exit codes.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0); // complete, or failed with the reason; never pages left out
        const QStringList left = test::entriesOf(dir.path());
        QVERIFY(!left.join(u' ').contains(u".tmp"_s));
        if (left.contains(u"book.pdf"_s))
            QVERIFY(test::pdfChecksClean(pdf));
    }

    void replacesAnExistingDocument() {
        QTemporaryDir dir;
        const QString source = writeCapturePng(dir.filePath(u"a.png"_s), test::screenLikeImage(30, 20));
        const QString pdf = dir.filePath(u"보고서.pdf"_s);
        test::writeFile(pdf, "an older document");
        QVERIFY(PDFExporter::exportPdf({source}, pdf, PDFPageMode::fitImage).ok());
        QVERIFY(test::pdfChecksClean(pdf));
        // The complete list of the folder shows that the old document was replaced under its own
        // name, with no copy or temporary file beside it.
        QCOMPARE(test::entriesOf(dir.path()), (QStringList{u"a.png"_s, u"보고서.pdf"_s}));
    }

    void readOnlyFolderLeavesNothing() {
        // Root is not held back by permissions, so the export would succeed and there would be
        // nothing to test.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders; covered by the missing-folder row of errors()");
        QTemporaryDir dir;
        const QString source = writeCapturePng(dir.filePath(u"a.png"_s), test::screenLikeImage(30, 20));
        const QString locked = dir.filePath(u"locked"_s);
        QVERIFY(QDir(dir.path()).mkdir(u"locked"_s));
        // Without write permission no file can be created in the folder, though it can still be
        // entered and listed.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const auto r = PDFExporter::exportPdf({source}, locked + u"/out.pdf"_s, PDFPageMode::fitImage);
        // The permissions are restored before the first comparison, because a failing QCOMPARE
        // returns at once and would leave the folder locked.
        QFile::setPermissions(locked,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(r.error().path(), locked + u"/out.pdf"_s);
        QCOMPARE(r.error().why(), u"접근 권한이 없습니다."_s);
        QCOMPARE(test::entriesOf(locked), QStringList());
    }

    // A file that changes between the check and the writing is left out like an unreadable one; a
    // file only touched is still the same picture.
    void changedAfterTheCheck_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("PNG removed") << u"remove png"_s << false;
        QTest::newRow("PNG rewritten") << u"rewrite png"_s << false;
        QTest::newRow("PNG touched") << u"touch png"_s << true;
        QTest::newRow("JPEG removed") << u"remove jpg"_s << false;
        QTest::newRow("JPEG rewritten") << u"rewrite jpg"_s << false;
        QTest::newRow("JPEG touched") << u"touch jpg"_s << true;
    }

    void changedAfterTheCheck() {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString png = writeCapturePng(dir.filePath(u"a.png"_s), test::screenLikeImage(30, 20));
        const QString jpg = writeJpeg(dir.filePath(u"b.jpg"_s), test::screenLikeImage(30, 20), 72);
        const QString other = writeCapturePng(dir.filePath(u"c.png"_s), test::screenLikeImage(40, 20));
        const QString pdf = dir.filePath(u"out.pdf"_s);
        test::writeFile(pdf, "the previous export");
        // Calls the first half of the export alone. The result remembers what was read, and
        // write() below has to notice that a file no longer matches it.
        const auto checked = PDFExporter::check({png, jpg, other});
        QCOMPARE(checked.pages.size(), 3);

        const QString target = change.endsWith(u"png"_s) ? png : jpg;
        if (change.startsWith(u"touch"_s)) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Only the time moves, by a minute, and the content stays. An exporter that judged by
            // the time stamp alone would wrongly drop the page.
            QVERIFY(
                f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        } else {
            // A rewrite starts with the removal too, so the picture comes back as a new file under
            // the old name.
            QFile::remove(target);
        }
        if (change.startsWith(u"rewrite"_s)) // the same size, other pixels: only the content tells
            target == png ? (void)writeCapturePng(png, test::screenLikeImage(30, 20).mirrored())
                          : (void)writeJpeg(jpg, test::screenLikeImage(30, 20).mirrored(), 72);
        const auto r = PDFExporter::write(checked, pdf, PDFPageMode::fitImage);
        QVERIFY(r.ok());
        // The altered file is reported by its path and costs exactly its own page; the others are
        // still written, and the previous export is replaced.
        QCOMPARE(r.value(), kept ? (PDFExportResult{3, {}}) : (PDFExportResult{2, {target}}));
        QVERIFY(test::pdfChecksClean(pdf));
        QCOMPARE(test::pdfPageCount(pdf), kept ? 3 : 2);
        QCOMPARE(test::entriesOf(dir.path()).filter(u".tmp"_s), QStringList());
    }

    // The existing document is replaced only by a complete one: a disk that fills up, or a file size
    // limit, fails the export and leaves the old file as it was, with no temporary file behind.
    void fullDiskKeepsTheOldDocument_data() {
        QTest::addColumn<QString>("limit");
        QTest::newRow("a 4 MB file system") << u"tmpfs"_s;
        QTest::newRow("a file size limit") << u"rlimit"_s;
    }

    void fullDiskKeepsTheOldDocument() {
        QFETCH(QString, limit);
        QTemporaryDir dir;
        QStringList inputs;
        // The pages have to outgrow both limits. 900 x 900 pixels of three bytes are 2.43 MB each,
        // and noise hardly compresses, so five of them go well beyond 4 MB.
        for (int i = 0; i < 5; ++i)
            inputs << writeCapturePng(dir.filePath(u"%1.png"_s.arg(i)), test::noiseImage(900, 900, i));
        QString folder = dir.filePath(u"out"_s);
        QVERIFY(QDir().mkpath(folder));
        bool mounted = false;
        if (limit == u"tmpfs"_s) {
            if (::geteuid() != 0)
                QSKIP("mounting a small tmpfs needs root; the file size limit row covers the same path");
            // The small file system covers the folder, so it has to be mounted before the first
            // document is written there; mounted later, it would hide that document.
            mounted = QProcess::execute(
                          u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=4m"_s, u"tmpfs"_s, folder}) == 0;
            if (!mounted)
                QSKIP("this machine does not allow mounting a tmpfs here");
        }
        const QString pdf = folder + u"/report.pdf"_s;
        const QString small = writeCapturePng(dir.filePath(u"small.png"_s), test::screenLikeImage(30, 20));
        // Makes the old document, which is small enough to fit under either limit.
        QVERIFY(PDFExporter::exportPdf({small}, pdf, PDFPageMode::fitImage).ok());
        const QByteArray before = test::readFile(pdf);

        rlimit old{};
        if (limit == u"rlimit"_s) {
            ::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of killing the test
            ::getrlimit(RLIMIT_FSIZE, &old);
            // At least 256 KB, and never less than the old document. Only the soft limit is
            // lowered: the hard one stays, because a process without privileges could not raise it
            // again afterwards.
            const rlimit capped{std::max<rlim_t>(rlim_t(before.size()), 256 * 1024), old.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &capped);
        }
        const auto r = PDFExporter::exportPdf(inputs, pdf, PDFPageMode::fitImage);
        // Put back before any check, since a failing check returns from the slot and would leave
        // later tests under the limit.
        if (limit == u"rlimit"_s)
            ::setrlimit(RLIMIT_FSIZE, &old);
        // The folder is read while it is still mounted. After the unmounting both the document and
        // any forgotten temporary file would be out of sight.
        const QByteArray after = test::readFile(pdf);
        const QStringList left = test::entriesOf(folder);
        if (mounted)
            QProcess::execute(u"umount"_s, {folder});
        QVERIFY(!r.ok());
        QCOMPARE(r.error().kind(), PDFExportError::Kind::cannotWrite);
        QCOMPARE(r.error().path(), pdf);
        // The cause is named: the disk, or the size the process may write.
        QCOMPARE(r.error().why(),
                 limit == u"tmpfs"_s ? u"디스크 공간이 부족합니다."_s : u"파일이 너무 큽니다."_s);
        QCOMPARE(after, before);
        QCOMPARE(left, QStringList{u"report.pdf"_s});
    }

    // Temporary files of exports that were killed are removed by the next export into that folder;
    // one that an export still writes (locked) and files that are not ours stay.
    void removesStaleTemporaryFiles() {
        QTemporaryDir dir;
        const QString source = writeCapturePng(dir.filePath(u"a.png"_s), test::screenLikeImage(30, 20));
        // The names come from the exporter itself, because a file is recognised as left over by
        // the form of its name.
        const QString stale = PDFExporter::temporaryPath(dir.filePath(u"x.pdf"_s));
        const QString busy = PDFExporter::temporaryPath(dir.filePath(u"y.pdf"_s));
        test::writeFile(stale, "%PDF-1.4 half of a document");
        // The lock belongs to the open handle, so the file counts as in use until the handle is
        // closed further down. That must not happen before the export has run.
        const std::optional<int> held = FileWriting::createLockedTemporary(busy);
        QVERIFY(held);
        QVERIFY(::write(*held, "%PDF", 4) == 4);
        // Ends like a temporary file of the exporter but lacks the long identifier that
        // temporaryName() checks, so the ending alone must not be enough for removal.
        test::writeFile(dir.filePath(u".notes.pdf.tmp"_s), "not ours");
        QVERIFY(PDFExporter::exportPdf({source}, dir.filePath(u"out.pdf"_s), PDFPageMode::fitImage).ok());
        const QStringList entries = test::entriesOf(dir.path());
        ::close(*held);
        QVERIFY(!entries.contains(QFileInfo(stale).fileName()));
        QVERIFY(entries.contains(QFileInfo(busy).fileName()));
        QVERIFY(entries.contains(u".notes.pdf.tmp"_s));
    }

    // A FIFO named like an image is skipped at once instead of blocking the export for ever.
    void fifoInputIsSkipped() {
        QTemporaryDir dir;
        const QString good = writeCapturePng(dir.filePath(u"a.png"_s), test::screenLikeImage(30, 20));
        // The name looks like a picture, so only the type of the file can tell. Opening a FIFO for
        // reading normally waits until somebody opens it for writing, and nobody does here.
        const QString fifo = dir.filePath(u"b.png"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const auto r =
            PDFExporter::exportPdf({good, fifo}, dir.filePath(u"out.pdf"_s), PDFPageMode::fitImage);
        QVERIFY(r.ok());
        QCOMPARE(r.value(), (PDFExportResult{1, {fifo}}));
    }

    void temporaryName() {
        const QString t = PDFExporter::temporaryPath(u"/a/b/out.pdf"_s);
        // The temporary file is hidden by its leading dot and lies in the folder of the
        // destination. The identifier in capital hexadecimal digits is the part that marks it as
        // the exporter's own.
        static const QRegularExpression pattern(
            u"^/a/b/\\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.pdf\\.tmp$"_s);
        QVERIFY2(pattern.match(t).hasMatch(), qPrintable(t));
        // The same destination gives another name each time, so two exports to one file do not
        // share a temporary file.
        QVERIFY(t != PDFExporter::temporaryPath(u"/a/b/out.pdf"_s));
    }
};

QTEST_GUILESS_MAIN(TestPDFExporter)
#include "tst_PDFExporter.moc"
