// Exports images to one PDF with Glintfold's exporter: the measured side of bench/pdf.sh.
// Usage: bench_pdf_export OUTPUT.pdf [--a4] IMAGE...
#include "PDFExporter.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>

using namespace glintfold;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Two arguments are the minimum, which keeps both takeFirst and the later first() from
    // touching an empty list.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_pdf_export OUTPUT.pdf [--a4] IMAGE...\n");
        return 2;
    }
    const QString output = args.takeFirst();
    PDFPageMode mode = PDFPageMode::fitImage;
    // The option counts only directly after the output name; anywhere later it is taken as an
    // image path.
    if (args.first() == QStringLiteral("--a4")) {
        mode = PDFPageMode::a4;
        args.removeFirst();
    }
    // The clock starts after Qt's setup and argument handling, so the figure covers the export
    // alone.
    const auto start = std::chrono::steady_clock::now();
    const auto result = PDFExporter::exportPdf(args, output, mode);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Exit code 1 means the export failed, while 2 means wrong usage.
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error().errorDescription()));
        return 1;
    }
    std::printf("%d pages, %lld skipped, %.0f ms\n", result.value().pageCount,
                qlonglong(result.value().skipped.size()), ms);
    return 0;
}
