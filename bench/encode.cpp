// PNG and JPEG encoding of a 4K screen: our encoders against libpng at its defaults (what Qt, scrot
// and maim use) and Qt's own writers, in the same run on the same pixels.
#include "BenchSupport.h"
#include "ImageWriter.h"
#include "JpegEncoder.h"
#include "PngEncoder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

#ifdef GLINTFOLD_HAVE_LIBPNG
#include <png.h>
#endif

using namespace glintfold;
using namespace Qt::StringLiterals;

namespace {

#ifdef GLINTFOLD_HAVE_LIBPNG
// libpng with every setting left at its default: zlib's default level and adaptive filtering.
QByteArray libpngDefaults(const QImage& image) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this must stand before the calls that
    // write; a failed encode then yields an empty array.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // The second argument comes back from png_get_io_ptr in the callback, which appends each chunk
    // to the result in memory, so no disk time is measured.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<QByteArray*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char*>(data), qsizetype(n));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The header describes the three-channel file and goes out first; the two settings after it
    // describe the four-byte input rows.
    png_write_info(png, info);
    png_set_filler(png, 0, PNG_FILLER_AFTER); // 4-byte input pixels, X dropped
    png_set_bgr(png);                         // RGB32 is B, G, R, X in memory
    // Rows are read as four bytes a pixel, so the image must be in a 32-bit format. libpng
    // transforms its own copy of the row, which leaves the image unchanged despite the cast.
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}
#endif

// Encodes into memory, as the libpng peer does. A quality of -1 leaves the choice to Qt's format
// handler, which is what the PNG run uses.
QByteArray qtWriter(const QImage& image, const char* format, int quality = -1) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return out;
}

// Times each encoder over the same image and number of runs. The lambdas store their output
// outside the timed call, so the last run's size can be printed afterwards. Speed ratios divide
// the peer's time by ours and size ratios divide our bytes by the peer's: 400 ms against 80 ms
// prints 5.00x faster, and 9 MB against 10 MB prints 0.900x.
void measure(const char* name, const QImage& image, int runs) {
    std::printf("\n== %s (%dx%d) ==\n", name, image.width(), image.height());
    QByteArray ours, theirs, qt, jpeg, qtJpeg;
    const double oursMs = bench::medianMs(runs, [&] { ours = PngEncoder::encode(image, 72); });
    std::printf("%-34s %9.1f ms %10lld bytes\n", "Glintfold PNG", oursMs, qlonglong(ours.size()));
#ifdef GLINTFOLD_HAVE_LIBPNG
    const double libpngMs = bench::medianMs(runs, [&] { theirs = libpngDefaults(image); });
    std::printf("%-34s %9.1f ms %10lld bytes\n", "libpng defaults", libpngMs, qlonglong(theirs.size()));
    std::printf("%-34s %9.2fx faster, size %.3fx (target: >= 4x faster, <= 0.9x size)\n",
                "Glintfold vs libpng", libpngMs / oursMs, double(ours.size()) / double(theirs.size()));
#else
    std::printf("libpng: not found at build time, peer skipped\n");
#endif
    const double qtMs = bench::medianMs(runs, [&] { qt = qtWriter(image, "png"); });
    std::printf("%-34s %9.1f ms %10lld bytes  (Glintfold %.2fx faster, %.3fx size)\n", "Qt QImageWriter PNG",
                qtMs, qlonglong(qt.size()), qtMs / oursMs, double(ours.size()) / double(qt.size()));

    // Both JPEG encoders are asked for quality 90, though each may interpret the number in its own
    // way.
    const double jpegMs = bench::medianMs(runs, [&] { jpeg = JpegEncoder::encode(image, 72, 90); });
    std::printf("%-34s %9.1f ms %10lld bytes\n", "Glintfold JPEG q90", jpegMs, qlonglong(jpeg.size()));
    const double qtJpegMs = bench::medianMs(runs, [&] { qtJpeg = qtWriter(image, "jpeg", 90); });
    std::printf("%-34s %9.1f ms %10lld bytes  (Glintfold %.2fx faster)\n", "Qt QImageWriter JPEG q90",
                qtJpegMs, qlonglong(qtJpeg.size()), qtJpegMs / jpegMs);
}

} // namespace

int main(int argc, char** argv) {
    // Has to be set before the application object is built, which is when Qt picks its platform;
    // the benchmark then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the editor screen
    // At least one run is needed because the median indexes the list of times. An argument of 0 or
    // plain text becomes 1; with the default 5 the third fastest time is reported.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QImage desktop = bench::desktopFixture();
    if (desktop.isNull())
        std::printf(
            "desktop fixture: could not be made (ImageMagick, python3 or a Korean font missing), skipped\n");
    else
        measure("desktop fixture", desktop, runs);
    // Drawn without the fixture script, so this screen is measured even when the desktop picture
    // was skipped.
    measure("code editor screen", bench::editorScreen(), runs);
    return 0;
}
