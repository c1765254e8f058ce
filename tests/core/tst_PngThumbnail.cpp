/*
 * Checks PngThumbnail::decode against two independent results: a slow, plainly written area
 * average and the images Qt's own PNG reader produces. PNG bytes are built in memory or altered by
 * the test helpers, then go through thumbnail(), which wraps them in a file, opens it and decodes
 * it. areaAverage() works out the expected pixels and near() compares them with a small tolerance.
 * Further tests cover orientation, damaged input, the pixel limit and, in a child process with
 * capped address space, memory use.
 */
#include "ImageFiles.h"
#include "ImageWriter.h"
#include "PngThumbnail.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// 268,435,456 pixels. It has to stay above the 16000 × 16000 = 256,000,000 pixels of the blank
// images below, or those would be turned away by the limit and never test memory use.
constexpr qint64 noLimit = qint64(1) << 28;

QByteArray qtPng(const QImage& image) { // libpng picks the filters: all five kinds appear
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return bytes;
}

QByteArray ourPng(const QImage& image) {
    return ImageWriter::encode(image, ImageFormat::png, 72, 0.9).value();
}

// An open that fails and a decode that refuses both come back as nullopt. `memory` is declared
// before `file`, so it is destroyed after it and the path stays valid for the whole decode.
std::optional<QImage> thumbnail(const QByteArray& bytes, int maxPixel, qint64 maxPixels = noLimit) {
    const test::MemoryFile memory(bytes);
    std::optional<RegularFile> file = RegularFile::open(memory.path());
    if (!file)
        return std::nullopt;
    return PngThumbnail::decode(*file, maxPixel, maxPixels);
}

// What the thumbnail must be: every thumbnail pixel the rounded mean of the premultiplied source
// pixels that map to it (column x·tw/w, row y·th/h).
QImage areaAverage(const QImage& source, QSize target) {
    // Averaging premultiplied values weights each colour by its alpha, so a fully transparent
    // pixel adds nothing to the colour of its neighbours. In this format pixel() and setPixel()
    // pass the stored values through unconverted.
    const QImage s = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(target, QImage::Format_ARGB32_Premultiplied);
    for (int ty = 0; ty < target.height(); ++ty)
        for (int tx = 0; tx < target.width(); ++tx) {
            qint64 r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int y = 0; y < s.height(); ++y) {
                // The integer division decides which source row belongs to which target row, and
                // the same is done for columns. With 701 columns going to 160, x = 4 gives 640 /
                // 701 = 0 and x = 5 gives 800 / 701 = 1, so target column 0 averages source
                // columns 0 to 4. The target must not be larger than the source: otherwise some
                // target pixel gets no source pixel and `n` stays 0 in the division below.
                if (qint64(y) * target.height() / s.height() != ty)
                    continue;
                for (int x = 0; x < s.width(); ++x) {
                    if (qint64(x) * target.width() / s.width() != tx)
                        continue;
                    const QRgb p = s.pixel(x, y);
                    r += qRed(p), g += qGreen(p), b += qBlue(p), a += qAlpha(p), ++n;
                }
            }
            // Adding half the count before dividing rounds to nearest: a sum of 13 over 5 pixels
            // gives (13 + 2) / 5 = 3, while 12 gives 14 / 5 = 2.
            const auto mean = [n](qint64 v) { return int((v + n / 2) / n); };
            out.setPixel(tx, ty, qRgba(mean(r), mean(g), mean(b), mean(a)));
        }
    return out;
}

// Pixels equal within `tolerance` per premultiplied channel (premultiplying rounds either way).
bool near(const QImage& actual, const QImage& expected, int tolerance) {
    // Bringing both images to one premultiplied format lets images of different formats be
    // compared, and makes fully transparent pixels equal whatever colour they carried.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (a.size() != e.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = e.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance) {
                // Only the first differing pixel is reported; the caller's QVERIFY would otherwise
                // say no more than that the comparison was false.
                qWarning("pixel %d,%d: %08x, expected %08x", x, y, p, q);
                return false;
            }
        }
    return true;
}

} // namespace

class TestPngThumbnail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void averagesTheSource_data() {
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<QImage>("source");
        QTest::addColumn<int>("maxPixel");
        QTest::addColumn<QSize>("size");
        const QImage screen = test::screenLikeImage(701, 333);
        // The long side becomes maxPixel and the short side follows in proportion: 333 · 160 / 701
        // = 76.006, so 76.
        QTest::newRow("our encoder, RGB") << ourPng(screen) << screen << 160 << QSize(160, 76);
        QTest::newRow("libpng's filters, RGB") << qtPng(screen) << screen << 160 << QSize(160, 76);
        const QImage grey = screen.convertToFormat(QImage::Format_Grayscale8);
        // The short side is cut, not rounded: 333 · 100 / 701 = 47.504 is expected as 47. The tall
        // row shows the same with 333 · 50 / 701 = 23.75, expected as 23.
        QTest::newRow("grey") << qtPng(grey) << grey << 100 << QSize(100, 47);
        QTest::newRow("tall") << ourPng(screen.transformed(QTransform().rotate(90)))
                              << screen.transformed(QTransform().rotate(90)) << 50 << QSize(23, 50);
        // An image is not enlarged. With equal sizes areaAverage() maps each pixel to itself, so
        // this row compares the plain decode.
        QTest::newRow("smaller than asked: unchanged") << ourPng(screen) << screen << 2000 << QSize(701, 333);
        const QImage line = test::screenLikeImage(900, 1);
        // The proportional height would be 1 · 300 / 900 = 0.33; a side must not fall to 0, so 1
        // is expected.
        QTest::newRow("one row") << qtPng(line) << line << 300 << QSize(300, 1);
        // A palette image is averaged in colour, not scaled while still indexed (which dithers).
        const QImage indexed = screen.convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("palette") << qtPng(indexed) << indexed << 160 << QSize(160, 76);
        // Keeps the colours and replaces the alpha byte with (3x + y) mod 256, for example 35 at x
        // = 10, y = 5. Alpha thus differs between neighbours that share a thumbnail pixel, which
        // is what tells a premultiplied average from a plain one.
        const QImage translucent = [&] {
            QImage i = screen.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < i.height(); ++y)
                for (int x = 0; x < i.width(); ++x)
                    i.setPixel(x, y, (i.pixel(x, y) & 0xffffff) | (uint((x * 3 + y) & 0xff) << 24));
            return i;
        }();
        QTest::newRow("alpha") << qtPng(translucent) << translucent << 160 << QSize(160, 76);
    }

    void averagesTheSource() {
        QFETCH(QByteArray, png);
        QFETCH(QImage, source);
        QFETCH(int, maxPixel);
        QFETCH(QSize, size);
        const std::optional<QImage> thumb = thumbnail(png, maxPixel);
        // QVERIFY leaves the function when it fails, so the optional is not dereferenced empty
        // below.
        QVERIFY(thumb);
        QCOMPARE(thumb->size(), size);
        QVERIFY(near(*thumb, areaAverage(source, size), 1));
    }

    // Every kind of PNG decodes to what Qt's own reader (libpng) makes of it, unscaled and scaled.
    void decodesEveryKind_data() {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<bool>("transparency");
        // Each PNG colour type with the bit depths the standard allows for it. The loops make 52
        // rows: 11 depths of types 0, 2 and 3 in four variants each, and 4 depths of types 4 and 6
        // in two.
        const std::pair<int, QList<int>> kinds[] = {
            {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
        for (const auto& [type, depths] : kinds)
            for (int depth : depths)
                for (bool interlaced : {false, true})
                    for (bool transparency : {false, true}) {
                        if (transparency && (type == 4 || type == 6))
                            continue; // tRNS is not allowed with an alpha channel
                        QTest::addRow("type %d, %d bits%s%s", type, depth, interlaced ? ", interlaced" : "",
                                      transparency ? ", tRNS" : "")
                            << type << depth << interlaced << transparency;
                    }
    }

    void decodesEveryKind() {
        QFETCH(int, colourType);
        QFETCH(int, bitDepth);
        QFETCH(bool, interlaced);
        QFETCH(bool, transparency);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"k.png"_s);
        const QImage expected =
            test::writePng(path, {37, 23, colourType, bitDepth, interlaced, transparency, 0});
        QVERIFY(!expected.isNull());
        const QByteArray png = test::readFile(path);
        // 37 × 23 is already within 100, so this decode is unscaled. The one below asks for 10 and
        // gets 10 × 6, from 23 · 10 / 37 = 6.2.
        const std::optional<QImage> whole = thumbnail(png, 100);
        QVERIFY(whole);
        const std::optional<QImage> small = thumbnail(png, 10);
        QVERIFY(small);
        // Qt 6.4 gives 16-bit RGB with a tRNS colour a wrong alpha (0x30 for a pixel that is not the
        // transparent colour; ImageMagick and libpng's own tools say opaque).
        const bool qtMisreads = colourType == 2 && bitDepth == 16 && transparency;
        // QEXPECT_FAIL covers just the next check, hence its repetition before the second one. An
        // expected failure that passes is itself reported as a failure, so a Qt that reads these
        // files correctly makes these rows fail until the exception is removed.
        if (qtMisreads)
            QEXPECT_FAIL("", "Qt 6.4 misreads the alpha of 16-bit RGB with tRNS", Continue);
        QVERIFY(near(*whole, expected, 1));
        if (qtMisreads)
            QEXPECT_FAIL("", "Qt 6.4 misreads the alpha of 16-bit RGB with tRNS", Continue);
        QVERIFY(near(*small, areaAverage(expected, QSize(10, 6)), 1));
    }

    void appliesTheOrientation_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        // Orientations 5 to 8 swap the axes, so the 30 × 20 image must come out as 20 × 30.
        for (int o = 1; o <= 8; ++o)
            QTest::addRow("orientation %d", o) << o << (o >= 5 ? QSize(20, 30) : QSize(30, 20));
    }

    void appliesTheOrientation() {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        // An eXIf chunk before the image data: a TIFF header, one IFD with the orientation tag.
        QByteArray exif("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\0\0\0\0\0\0\0", 26);
        // The values 1 to 8 fit in this one byte, so the rest of the block stays as written. The
        // array needs its explicit length of 26 because it contains zero bytes, and a plain C
        // string would end at the first.
        exif[19] = char(orientation);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"o.png"_s);
        test::writePng(path, {30, 20, 2, 8, false, false, 0});
        QByteArray png = test::readFile(path);
        // The chunk goes only into the bytes in memory. The file on disk keeps no orientation, so
        // the reader below returns the pixels unturned.
        png = test::withChunkAfterHeader(png, "eXIf", exif);
        const std::optional<QImage> thumb = thumbnail(png, 100);
        QVERIFY(thumb);
        QCOMPARE(thumb->size(), size);
        QImageReader reader(path);
        const QImage plain = reader.read();
        // Nothing is scaled at this size, so the match can be exact. The turned pixels come from
        // PngThumbnail::oriented itself; the expected size above is stated independently of it.
        QCOMPARE(thumb->convertToFormat(QImage::Format_RGB32),
                 PngThumbnail::oriented(plain, orientation).convertToFormat(QImage::Format_RGB32));
    }

    void refusesWhatADecoderRefuses_data() {
        QTest::addColumn<QByteArray>("bytes");
        // One valid image is the base of the damaged rows, so each of them is refused for its own
        // single defect.
        const QByteArray png = ourPng(test::screenLikeImage(64, 48));
        QTest::newRow("truncated") << png.chopped(40);
        QTest::newRow("damaged data") << test::withBadCrc(png);
        QTest::newRow("short image data") << test::withShortImageData(png);
        // PNG defines row filters 0 to 4: 5 is the first value past the range and 255 the largest
        // a byte holds.
        QTest::newRow("row filter type 5") << test::withRowFilterType(png, 7, 5);
        QTest::newRow("row filter type 255") << test::withRowFilterType(png, 0, 255);
        // In a PNG chunk name an upper-case first letter marks the chunk as critical, and a
        // decoder that does not know a critical chunk may not skip it.
        QTest::newRow("unknown critical chunk") << test::withChunkAfterHeader(png, "ZZZZ", "x");
        QTest::newRow("not a PNG") << QByteArray("GIF89a not at all");
        QTest::newRow("empty") << QByteArray();
    }

    void refusesWhatADecoderRefuses() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!thumbnail(bytes, 32));
    }

    void refusesOversizedSources() {
        const QByteArray png = ourPng(test::screenLikeImage(200, 100));
        QVERIFY(thumbnail(png, 32, 200 * 100));
        // The limit is inclusive: 20,000 pixels pass at a limit of 20,000 and are refused at
        // 19,999. The accepted call above shows that nothing else about this image causes the
        // refusal.
        QVERIFY(!thumbnail(png, 32, 200 * 100 - 1));
        QVERIFY(!thumbnail(png, 0));
    }

    // A PNG of under a megabyte that decodes to 768 MB: its thumbnail is made within a memory limit
    // far below that, in a child process whose address space is capped.
    void bombsDecodeInBoundedMemory_data() {
        QTest::addColumn<int>("colourType"); // 0: a sparse 2 GiB file
        QTest::newRow("RGB") << 2;
        QTest::newRow("palette") << 3;
        QTest::newRow("a sparse 2 GiB file") << 0;
    }

    void bombsDecodeInBoundedMemory() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves terabytes of address space; an address-space cap cannot apply");
#else
        QFETCH(int, colourType);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"bomb.png"_s);
        if (colourType == 0) {
            // A PNG header and an image data chunk that claims two gigabytes of (sparse) zeros.
            QByteArray start = ourPng(test::screenLikeImage(16, 16)).left(33);
            // The 33 bytes kept are the 8-byte signature and the 25-byte IHDR chunk. The length
            // that follows is 2,147,483,632, just under the 2³¹ − 1 that PNG allows for a chunk.
            start += QByteArray::fromHex("7ffffff0") + "IDAT";
            test::writeFile(path, start);
            // Growing the file this way adds zeros without writing them, so it takes almost no
            // disk space where the file system supports holes.
            QVERIFY(QFile::resize(path, qint64(2) << 30));
        } else {
            QVERIFY(test::writeBlankPng(path, 16000, 16000, colourType));
            // The shift binds tighter than the comparison, so the bound is 2 MiB. It makes sure
            // that the input is small and the size lies in the decoded pixels.
            QVERIFY(QFileInfo(path).size() < 2 << 20);
        }
        // The cap has to go on a separate process, since it would hold for the rest of the test
        // program too. The child ends through _exit, so it neither runs on into the remaining
        // tests nor destroys its copy of `dir`, which would delete the directory the parent still
        // uses.
        const pid_t child = ::fork();
        if (child == 0) {
            // 700 MiB is 734,003,200 bytes, less than the 768,000,000 that 16000 × 16000 RGB
            // pixels need, so decoding the whole image at once cannot succeed.
            const rlimit cap{700L << 20, 700L << 20}; // the test program itself takes a few hundred
            ::setrlimit(RLIMIT_AS, &cap);
            std::optional<RegularFile> file = RegularFile::open(path);
            const auto thumb = file ? PngThumbnail::decode(*file, 190, noLimit) : std::nullopt;
            // The centre pixel comes from around source row 8000, so a decode that stopped early
            // would not easily pass. For the sparse file the verdict is different: the file must
            // open and the decode must refuse it, so a failed open does not count as a refusal.
            const bool black =
                thumb && thumb->size() == QSize(190, 190) && thumb->pixel(95, 95) == qRgb(0, 0, 0);
            // The sparse file is damaged (no valid data, no checksum): refused, without reading it whole.
            ::_exit((colourType == 0 ? file && !thumb : black) ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child killed by a signal, for instance after an uncaught failed allocation, is caught
        // here; one that ran to its end reports its verdict as exit status 0 or 1.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
#endif
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its moc output has to be included here,
// after the definition.
QTEST_MAIN(TestPngThumbnail)
#include "tst_PngThumbnail.moc"
