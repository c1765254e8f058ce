#include "ImageWriter.h"
#include "PngThumbnail.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTest>

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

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

// What the thumbnail must be: every thumbnail pixel the rounded mean of the source pixels that map
// to it (column x·tw/w, row y·th/h).
QImage areaAverage(const QImage& source, QSize target) {
    const QImage s = source.convertToFormat(QImage::Format_RGB32);
    QImage out(target, QImage::Format_RGB32);
    for (int ty = 0; ty < target.height(); ++ty)
        for (int tx = 0; tx < target.width(); ++tx) {
            qint64 r = 0, g = 0, b = 0, n = 0;
            for (int y = 0; y < s.height(); ++y) {
                if (qint64(y) * target.height() / s.height() != ty)
                    continue;
                for (int x = 0; x < s.width(); ++x) {
                    if (qint64(x) * target.width() / s.width() != tx)
                        continue;
                    const QRgb p = s.pixel(x, y);
                    r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
                }
            }
            out.setPixel(tx, ty, qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n)));
        }
    return out;
}

QByteArray withChunkBeforeEnd(QByteArray png, const QByteArray& type) {
    QByteArray chunk(4, '\0');
    chunk += type;
    chunk += QByteArray(4, '\0'); // crc: not looked at
    png.insert(png.size() - 12, chunk);
    return png;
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
        QTest::newRow("our encoder, RGB") << ourPng(screen) << screen << 160 << QSize(160, 76);
        QTest::newRow("libpng's filters, RGB") << qtPng(screen) << screen << 160 << QSize(160, 76);
        const QImage grey = screen.convertToFormat(QImage::Format_Grayscale8);
        QTest::newRow("grey") << qtPng(grey) << grey << 100 << QSize(100, 47);
        QTest::newRow("tall") << ourPng(screen.transformed(QTransform().rotate(90)))
                              << screen.transformed(QTransform().rotate(90)) << 50 << QSize(23, 50);
        QTest::newRow("smaller than asked: unchanged") << ourPng(screen) << screen << 2000 << QSize(701, 333);
        const QImage line = test::screenLikeImage(900, 1);
        QTest::newRow("one row") << qtPng(line) << line << 300 << QSize(300, 1);
    }

    void averagesTheSource() {
        QFETCH(QByteArray, png);
        QFETCH(QImage, source);
        QFETCH(int, maxPixel);
        QFETCH(QSize, size);
        const std::optional<QImage> thumb = PngThumbnail::decode(png, maxPixel, noLimit);
        QVERIFY(thumb);
        QCOMPARE(thumb->size(), size);
        QCOMPARE(*thumb, areaAverage(source, size));
    }

    void leavesOtherPngsToTheGeneralDecoder_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QImage screen = test::screenLikeImage(64, 48);
        QTest::newRow("palette") << qtPng(screen.convertToFormat(QImage::Format_Indexed8));
        QTest::newRow("alpha") << qtPng(screen.convertToFormat(QImage::Format_ARGB32));
        QTest::newRow("16 bits") << qtPng(screen.convertToFormat(QImage::Format_RGBX64));
        QTest::newRow("orientation chunk") << withChunkBeforeEnd(ourPng(screen), "eXIf");
        QTest::newRow("truncated") << ourPng(screen).chopped(40);
        QByteArray flipped = ourPng(screen);
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
        QTest::newRow("damaged data") << flipped;
        QTest::newRow("not a PNG") << QByteArray("GIF89a not at all");
        QTest::newRow("empty") << QByteArray();
    }

    void leavesOtherPngsToTheGeneralDecoder() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!PngThumbnail::decode(bytes, 32, noLimit));
    }

    void refusesOversizedSources() {
        const QByteArray png = ourPng(test::screenLikeImage(200, 100));
        QVERIFY(PngThumbnail::decode(png, 32, 200 * 100));
        QVERIFY(!PngThumbnail::decode(png, 32, 200 * 100 - 1));
        QVERIFY(!PngThumbnail::decode(png, 0, noLimit));
    }
};

QTEST_MAIN(TestPngThumbnail)
#include "tst_PngThumbnail.moc"
