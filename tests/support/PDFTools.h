#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

namespace glintfold::test {

// Runs a tool; its standard output, or a test failure when it cannot run or exits non-zero.
QByteArray run(const QString& program, const QStringList& arguments, bool* ok = nullptr);

// qpdf --check reports no problem.
bool pdfChecksClean(const QString& pdf);
// The number of pages qpdf counts.
int pdfPageCount(const QString& pdf);
// The pages rendered by pdftoppm at 72 dpi: their pixel sizes, in page order.
QList<QSize> renderedPageSizes(const QString& pdf, const QString& workFolder);
// pdfimages -all: the files of the embedded images, in page order.
QStringList extractedImages(const QString& pdf, const QString& workFolder);
// pdfimages -png: every image decoded to PNG (soft masks come as images of their own).
QStringList decodedImages(const QString& pdf, const QString& workFolder);

// The decoded data (filters and predictors undone) of the n-th image XObject, counted from 1 in the
// order pdfimages lists them.
QByteArray decodedStream(const QString& pdf, int image);

// The text a reader copies out of the document: pdftotext, pages in order.
QString pdfText(const QString& pdf);

// One word as pdftotext -bbox finds it: its page (from 0) and box in points, origin top-left.
struct PDFWord {
    QString text;
    int page = 0;
    QRectF box;
};
QList<PDFWord> pdfWords(const QString& pdf);

} // namespace glintfold::test
