/*
 * Checks the PNG and JPEG encoders, the writing of new files and the Korean texts for system
 * errors. Pictures are generated from fixed numbers, so a failing row can be repeated exactly. PNG
 * output is examined twice, first as chunks and inflated rows and then through Qt's own reader,
 * because a file may decode well and still carry a wrong filter or resolution. Most tests go
 * through ImageWriter::encode, while those that need a given number of strips call
 * PngEncoder::encode directly.
 */
#include "CaptureError.h"
#include "ImageWriter.h"
#include "JpegEncoder.h"
#include "PngChunks.h"
#include "PngEncoder.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cerrno>
#include <cmath>
#include <limits>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

// A picture whose row y has exactly colours[y] distinct colours.
QImage rowsWithColours(const QList<int>& colours, int width) {
    // Counts must be at least 1, since they are used as a divisor, and no larger than the width,
    // or the row ends before it has shown all its colours.
    QImage image(width, int(colours.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // The multiplier 0x010203 is odd, so different remainders stay different in the low 24
        // bits even when the product outgrows them: 256 * 0x010203 is 0x01020300, which leaves
        // 0x020300 under the opaque alpha.
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | quint32((x % colours[y]) * 0x010203 + y);
    }
    return image;
}

// Gives a null image when the bytes cannot be decoded, so callers notice through the size they
// compare. The reader opens the buffer itself.
QImage decoded(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.read();
}

QImage noise(int width, int height, QImage::Format format, quint32 seed) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A linear congruential step that relies on unsigned 32-bit wrap-around. The same seed
            // gives the same picture on every run.
            seed = seed * 1664525u + 1013904223u;
            row[x] = seed;
        }
    }
    // The noise fills the alpha byte too; the target format decides whether it survives. RGB32
    // drops it and ARGB32 keeps it.
    return image.convertToFormat(format);
}

// Takes the value without looking for an error, so it is meant for pictures that are known to
// encode.
QByteArray png(const QImage& image) {
    return ImageWriter::encode(image, ImageFormat::png, 72, 0.9).value();
}

} // namespace

class TestImageWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pngRoundTrip_data() {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("strips");
        QTest::newRow("1x1") << noise(1, 1, QImage::Format_RGB32, 1) << 0;
        QTest::newRow("odd width, one strip") << noise(37, 11, QImage::Format_RGB32, 2) << 1;
        QTest::newRow("odd width, three strips") << noise(37, 11, QImage::Format_RGB32, 3) << 3;
        // 50 strips for 3 rows: at most three of them can hold a row, and the result must still be
        // one valid picture.
        QTest::newRow("more strips than rows") << noise(5, 3, QImage::Format_RGB32, 4) << 50;
        QTest::newRow("strip per row") << test::screenLikeImage(64, 16) << 16;
        QTest::newRow("screen, automatic strips") << test::screenLikeImage(1920, 1080) << 0;
        QTest::newRow("screen, seven strips") << test::screenLikeImage(301, 97) << 7;
        QTest::newRow("noise, many strips") << noise(600, 400, QImage::Format_RGB32, 5) << 9;
        QTest::newRow("alpha") << noise(33, 17, QImage::Format_ARGB32, 6) << 4;
        QTest::newRow("premultiplied alpha") << noise(20, 20, QImage::Format_ARGB32_Premultiplied, 7) << 2;
        QTest::newRow("grey") << noise(31, 9, QImage::Format_Grayscale8, 8) << 2;
        QTest::newRow("RGB888") << noise(31, 9, QImage::Format_RGB888, 9) << 2;
        // Puts rows on both sides of the 256-colour limit next to each other, so the row filter
        // has to change between neighbours.
        QTest::newRow("256 and 257 colours") << rowsWithColours({256, 257, 1, 257, 256}, 300) << 2;
    }

    void pngRoundTrip() {
        QFETCH(QImage, image);
        QFETCH(int, strips);
        const QByteArray png = PngEncoder::encode(image, 72, strips);
        const auto chunks = test::pngChunks(png);
        QVERIFY(chunks);
        for (const test::PngChunk& c : *chunks)
            QVERIFY2(c.crcOk, c.type.constData());
        QCOMPARE(chunks->first().type, QByteArray("IHDR"));
        QCOMPARE(chunks->last().type, QByteArray("IEND"));

        const bool alpha = image.hasAlphaChannel();
        // Each row has one filter byte before its pixels. The 37 x 11 picture without alpha gives
        // 11 * (37 * 3 + 1) = 1232 bytes. Grey pictures are counted with three channels as well,
        // because the encoder is expected to write them as RGB.
        const qsizetype rawSize = qsizetype(image.height()) * (image.width() * (alpha ? 4 : 3) + 1);
        QVERIFY2(test::inflatedImageData(png, rawSize), "the IDAT data is not one valid zlib stream");

        const QImage back = decoded(png);
        QCOMPARE(back.size(), image.size());
        const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        // Both sides are brought to one format first, because QImage treats pictures of different
        // formats as unequal even when their pixels agree.
        QCOMPARE(back.convertToFormat(format), image.convertToFormat(format));
    }

    void filterPerRow() {
        const QList<int> colours{256, 257, 1, 300, 256, 2};
        // 400 pixels leave room for the largest count, 300, so each row really reaches its number
        // of colours.
        const QImage image = rowsWithColours(colours, 400);
        const QByteArray png = PngEncoder::encode(image, 72, 2);
        const qsizetype stride = 400 * 3 + 1;
        const auto raw = test::inflatedImageData(png, stride * colours.size());
        QVERIFY(raw);
        // The byte at y * stride is the filter type of row y: 0 (None) up to 256 colours, 4
        // (Paeth) from 257 on. The choice is made row by row, not once for the picture or a strip.
        for (qsizetype y = 0; y < colours.size(); ++y)
            QCOMPARE(int(raw->at(y * stride)), colours[y] <= 256 ? 0 : 4);
    }

    void pngDpi_data() {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("perMetre");
        // PNG stores pixels per metre: 72 / 0.0254 is 2834.6, rounded to 2835, and 144 gives 5669.
        // Zero, negative, infinite and NaN resolutions are written as 72 dpi.
        QTest::newRow("72") << 72.0 << 2835;
        QTest::newRow("144") << 144.0 << 5669;
        QTest::newRow("0") << 0.0 << 2835;
        QTest::newRow("negative") << -5.0 << 2835;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 2835;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 2835;
    }

    void pngDpi() {
        QFETCH(double, dpi);
        QFETCH(int, perMetre);
        const auto bytes = ImageWriter::encode(test::screenLikeImage(20, 10), ImageFormat::png, dpi, 0.9);
        QVERIFY(bytes.ok());
        const auto chunks = test::pngChunks(bytes.value());
        QVERIFY(chunks);
        // The resolution chunk is expected directly after IHDR. It holds the horizontal value at
        // byte 0, the vertical one at byte 4 and the unit at byte 8, where 1 stands for the metre.
        QCOMPARE(chunks->at(1).type, QByteArray("pHYs"));
        QCOMPARE(qFromBigEndian<quint32>(chunks->at(1).data.constData()), quint32(perMetre));
        QCOMPARE(qFromBigEndian<quint32>(chunks->at(1).data.constData() + 4), quint32(perMetre));
        QCOMPARE(int(chunks->at(1).data.at(8)), 1);
        QCOMPARE(decoded(bytes.value()).dotsPerMeterX(), perMetre);
    }

    void jpeg_data() {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("density");
        QTest::newRow("scale 2") << 144.0 << 144;
        QTest::newRow("scale 1") << 72.0 << 72;
        QTest::newRow("0") << 0.0 << 72;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 72;
    }

    void jpeg() {
        QFETCH(double, dpi);
        QFETCH(int, density);
        const QImage image = test::screenLikeImage(123, 45);
        const auto bytes = ImageWriter::encode(image, ImageFormat::jpeg, dpi, 0.9);
        QVERIFY(bytes.ok());
        const QByteArray& jpg = bytes.value();
        // SOI, then the JFIF APP0 segment: units at 13, densities at 14 and 16.
        QVERIFY(jpg.startsWith("\xFF\xD8\xFF\xE0"));
        // The length is given because the identifier includes its closing zero byte, which a plain
        // C string would lose.
        QCOMPARE(jpg.mid(6, 5), QByteArray("JFIF\0", 5));
        // Unit 1 means dots per inch, so the densities below are the dpi values themselves,
        // without the conversion PNG needs.
        QCOMPARE(int(jpg.at(13)), 1);
        QCOMPARE(int(qFromBigEndian<quint16>(jpg.constData() + 14)), density);
        QCOMPARE(int(qFromBigEndian<quint16>(jpg.constData() + 16)), density);
        const QImage back = decoded(jpg);
        QCOMPARE(back.size(), image.size());
        // Qt reports whole dots per metre, so the way back to dpi is rounded: 5669 * 0.0254 is
        // 143.99, which counts as 144.
        QCOMPARE(std::lround(back.dotsPerMeterX() * 0.0254), long(density));
        // Lossy, but close: the flat quarter keeps its colour.
        const QColor flat = back.pixelColor(100, 5);
        QVERIFY(std::abs(flat.red() - 0x20) < 8 && std::abs(flat.green() - 0x40) < 8 &&
                std::abs(flat.blue() - 0x80) < 8);
    }

    void jpegQualityMatters() {
        // Noise is full of the fine detail that stronger compression throws away, so a quality
        // value that was ignored would show as two files of equal size.
        const QImage image = noise(64, 64, QImage::Format_RGB32, 11);
        const auto high = ImageWriter::encode(image, ImageFormat::jpeg, 72, 0.9);
        const auto low = ImageWriter::encode(image, ImageFormat::jpeg, 72, 0.2);
        QVERIFY(high.ok() && low.ok());
        QVERIFY(low.value().size() < high.value().size());
    }

    void nullImageFails() {
        QVERIFY(!ImageWriter::encode(QImage(), ImageFormat::png, 72, 0.9).ok());
        QCOMPARE(ImageWriter::encode(QImage(), ImageFormat::jpeg, 72, 0.9).error(),
                 ImageWriteError::encodingFailed);
    }

    void writeNeverOverwrites() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"capture-0001.png"_s);
        test::writeFile(path, "keep me");
        // An empty result means success and a filled one carries the error, which is why the
        // second write below is checked with a negation.
        const auto failure = FileWriting::writeNewFile(path, png(test::screenLikeImage(8, 8)));
        QVERIFY(failure && failure->alreadyExists());
        QCOMPARE(test::readFile(path), QByteArray("keep me"));

        const QString fresh = dir.filePath(u"capture-0002.jpg"_s);
        QVERIFY(!FileWriting::writeNewFile(
            fresh, ImageWriter::encode(test::screenLikeImage(8, 8), ImageFormat::jpeg, 144, 0.9).value()));
        QCOMPARE(decoded(test::readFile(fresh)).size(), QSize(8, 8));
    }

    void systemErrorsInKorean_data() {
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<QString>("text");
        QTest::newRow("a folder in the way") << int(EISDIR) << u"같은 이름의 폴더가 있습니다."_s;
        QTest::newRow("disk full") << int(ENOSPC) << u"디스크 공간이 부족합니다."_s;
        QTest::newRow("too large") << int(EFBIG) << u"파일이 너무 큽니다."_s;
        // An error without a sentence of its own is shown by its symbol, and a number that has no
        // symbol either by the number, so the user can still pass it on.
        QTest::newRow("a rare one, by its symbol")
            << int(EOVERFLOW) << u"시스템 오류가 발생했습니다 (EOVERFLOW)."_s;
        QTest::newRow("an unknown number") << 4242 << u"시스템 오류가 발생했습니다 (오류 번호 4242)."_s;
    }

    // What the system says goes to the user in Korean, never as strerror's English sentence.
    void systemErrorsInKorean() {
        QFETCH(int, errorNumber);
        QFETCH(QString, text);
        QCOMPARE(systemErrorDescription(errorNumber), text);
    }

    // A real failure: a folder where the file is to go.
    void writeOntoAFolderSaysSoInKorean() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"capture-0001.png"_s);
        QVERIFY(QDir().mkdir(path));
        const auto failure = FileWriting::writeNewFile(path, png(test::screenLikeImage(8, 8)));
        QVERIFY(failure);
        const QString said = failure->description();
        // The existing folder may be reported as a name already taken or as a folder, depending on
        // which error the system returns, so both sentences are accepted.
        QVERIFY2(said == u"같은 이름의 파일이 이미 있습니다."_s || said == u"같은 이름의 폴더가 있습니다."_s,
                 qPrintable(said));
    }
};

QTEST_GUILESS_MAIN(TestImageWriter)
#include "tst_ImageWriter.moc"
