// The PNG reader on files written by another encoder (Qt's, which is libpng's), of every colour type
// it writes, and on damaged ones: what the header says, the resolution, the pixels as they are
// stored, and that damage is refused.
#include "ImageLoading.h"
#include "ImageWriter.h"
#include "PngReader.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <zlib.h>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// A small picture whose corner pixel is `corner`, in `format`.
QImage picture(QImage::Format format, QColor corner) {
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(0, 0, corner);
    image.setDotsPerMeterX(5669); // 144 dpi
    image.setDotsPerMeterY(5669);
    // (A palette made from a picture with alpha keeps it, as transparency.)
    return (corner.alpha() == 255 ? image.convertToFormat(QImage::Format_RGB32) : image)
        .convertToFormat(format);
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(image) ? bytes : QByteArray();
}

// The file's corner pixel as the reader hands it out (16-bit RGBA), or none.
std::optional<std::array<std::uint16_t, 4>> cornerOf(PngReader& reader) {
    std::optional<std::array<std::uint16_t, 4>> corner;
    const PngReader::RowSink sink = [&](int pass, std::uint32_t row, const std::uint8_t* bytes) {
        if (pass == 0 && row == 0) {
            std::array<std::uint16_t, 4> rgba{};
            reader.toRgba16(bytes, 1, rgba.data());
            corner = rgba;
        }
        return true;
    };
    if (!reader.readImage(&sink))
        return std::nullopt;
    return corner;
}

} // namespace

class TestPngReader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString written(const QByteArray& bytes) {
        const QString path = m_dir.filePath(u"%1.png"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
        test::writeFile(path, bytes);
        return path;
    }

private Q_SLOTS:
    void colourTypes_data() {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QColor>("corner"); // as drawn
        const QColor red(250, 20, 5), clear(250, 20, 5, 100);
        QTest::newRow("RGB") << picture(QImage::Format_RGB32, red) << 2 << 8 << false << red;
        QTest::newRow("RGBA") << picture(QImage::Format_ARGB32, clear) << 6 << 8 << true << clear;
        QTest::newRow("RGBA, 16 bits") << picture(QImage::Format_RGBA64, clear) << 6 << 16 << true << clear;
        QTest::newRow("grey") << picture(QImage::Format_Grayscale8, QColor(90, 90, 90)) << 0 << 8 << false
                              << QColor(90, 90, 90);
        QTest::newRow("grey, 16 bits") << picture(QImage::Format_Grayscale16, QColor(90, 90, 90)) << 0 << 16
                                       << false << QColor(90, 90, 90);
        QTest::newRow("palette") << picture(QImage::Format_Indexed8, red) << 3 << 8 << false << red;
        QTest::newRow("palette with transparency")
            << picture(QImage::Format_Indexed8, Qt::transparent) << 3 << 8 << true << QColor(0, 0, 0, 0);
    }

    void colourTypes() {
        QFETCH(QImage, image);
        QFETCH(int, colourType);
        QFETCH(int, bitDepth);
        QFETCH(bool, alpha);
        QFETCH(QColor, corner);
        const QByteArray png = pngOf(image);
        QVERIFY(!png.isEmpty());
        std::optional<RegularFile> file = RegularFile::open(written(png));
        QVERIFY(file);
        PngReader reader(*file);
        QVERIFY(reader.readHeader(1 << 20));
        const PngHeader& h = reader.header();
        QCOMPARE(h.width, 7u);
        QCOMPARE(h.height, 5u);
        QCOMPARE(h.colourType, colourType);
        QCOMPARE(h.bitDepth, bitDepth);
        QVERIFY(!h.interlaced);
        QCOMPARE(reader.hasAlpha(), alpha);
        QVERIFY(reader.dpi());
        QVERIFY(std::abs(*reader.dpi() - 144) < 0.1);
        QCOMPARE(reader.orientation(), 1);
        const auto read = cornerOf(reader);
        QVERIFY(read);
        // The pixel as libpng (through Qt) decodes the same file, and as it was drawn.
        const QRgba64 decoded =
            QImage::fromData(png).convertToFormat(QImage::Format_RGBA64).pixelColor(0, 0).rgba64();
        const std::array<int, 4> theirs{decoded.red(), decoded.green(), decoded.blue(), decoded.alpha()};
        for (int c = 0; c < 4; ++c)
            QVERIFY2(std::abs(int((*read)[std::size_t(c)]) - theirs[std::size_t(c)]) <= 1,
                     qPrintable(
                         u"channel %1: %2, libpng %3"_s.arg(c).arg((*read)[std::size_t(c)]).arg(theirs[c])));
        QVERIFY(std::abs(decoded.red() / 257 - corner.red()) <= 1 &&
                std::abs(decoded.alpha() / 257 - corner.alpha()) <= 1);
    }

    // The grey page the recogniser reads is the very grey Qt makes of the picture it decodes, whichever
    // way it is read: rows turned grey as they are inflated (an 8-bit grey or RGB PNG without colour
    // chunks, what captures are) or the whole picture decoded and converted (everything else).
    void greyAsQtMakesIt_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Colours of every kind, in rows that are not a whole number of the reader's batches.
        QImage page(301, 77, QImage::Format_ARGB32);
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                page.setPixel(x, y,
                              qRgba((x * 7 + y) % 256, (x * y) % 256, (255 - x) % 256, 255 - (y * 3) % 200));
        const QImage opaque = page.convertToFormat(QImage::Format_RGB32);
        const QByteArray capture = ImageWriter::encode(opaque, ImageFormat::png, 144, 0.9).value();
        // The same file with a gamma chunk after its header, whose colours Qt then sees otherwise.
        QByteArray gamma("\0\0\0\x04gAMA\0\0\xb1\x8f", 12);
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(gamma.constData() + 4), 8);
        for (int shift = 24; shift >= 0; shift -= 8)
            gamma.append(char((crc >> shift) & 0xff));
        QByteArray damaged = capture;
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5a);
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        QImageWriter(&jpeg, "jpeg").write(opaque);
        QTest::newRow("a capture (RGB)") << capture;
        QTest::newRow("grey") << pngOf(opaque.convertToFormat(QImage::Format_Grayscale8));
        QTest::newRow("RGBA") << pngOf(page);
        QTest::newRow("RGB, 16 bits") << pngOf(opaque.convertToFormat(QImage::Format_RGBX64));
        QTest::newRow("palette") << pngOf(opaque.convertToFormat(QImage::Format_Indexed8));
        QTest::newRow("with a gamma chunk") << capture.left(33) + gamma + capture.mid(33);
        QTest::newRow("JPEG") << jpeg.data();
        QTest::newRow("damaged") << damaged;
    }

    void greyAsQtMakesIt() {
        QFETCH(QByteArray, bytes);
        const QString path = written(bytes);
        const QImage theirs = ImageLoading::read(path).convertToFormat(QImage::Format_Grayscale8);
        const QImage ours = ImageLoading::readGrey(path);
        QCOMPARE(ours.isNull(), theirs.isNull());
        if (QByteArrayView(QTest::currentDataTag()) != "damaged")
            QVERIFY(!ours.isNull());
        QCOMPARE(ours.format(), theirs.format());
        QCOMPARE(ours.size(), theirs.size());
        for (int y = 0; y < ours.height(); ++y)
            QVERIFY2(std::memcmp(ours.constScanLine(y), theirs.constScanLine(y), std::size_t(ours.width())) ==
                         0,
                     qPrintable(u"row %1 differs"_s.arg(y)));
    }

    // Damage is refused: at the header where it lies there, else when the image is read.
    void damage_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("maxPixels");
        QTest::addColumn<bool>("headerRead");
        const QByteArray good = pngOf(picture(QImage::Format_RGB32, Qt::red));
        const qsizetype data = good.indexOf("IDAT") + 4;
        QByteArray flipped = good;
        flipped[data + 2] = char(flipped[data + 2] ^ 0x40);
        QByteArray badHeaderCrc = good;
        badHeaderCrc[29] = char(badHeaderCrc[29] ^ 0x01); // the IHDR chunk's checksum
        QTest::newRow("whole") << good << qint64(1 << 20) << true;
        QTest::newRow("not a PNG") << QByteArray("GIF89a") + good.mid(6) << qint64(1 << 20) << false;
        QTest::newRow("more pixels than allowed") << good << qint64(34) << false;
        QTest::newRow("a header's checksum wrong") << badHeaderCrc << qint64(1 << 20) << false;
        QTest::newRow("image data changed") << flipped << qint64(1 << 20) << true;
        QTest::newRow("cut in the image data") << good.left(data + 4) << qint64(1 << 20) << false;
        QTest::newRow("without its end") << good.left(good.size() - 12) << qint64(1 << 20) << true;
        QTest::newRow("empty") << QByteArray() << qint64(1 << 20) << false;
    }

    void damage() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, maxPixels);
        QFETCH(bool, headerRead);
        std::optional<RegularFile> file = RegularFile::open(written(bytes));
        QVERIFY(file);
        PngReader reader(*file);
        QCOMPARE(reader.readHeader(maxPixels), headerRead);
        if (headerRead)
            QCOMPARE(reader.readImage(nullptr), QByteArrayView(QTest::currentDataTag()) == "whole");
    }
};

QTEST_MAIN(TestPngReader)
#include "tst_PngReader.moc"
