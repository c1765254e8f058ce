/*
 * Examines PDFs by running command-line tools and parsing what they print or listing the files
 * they write. Every call goes through run, which waits for the tool and hands back its standard
 * output. The helpers that take a work folder create it, let the tool fill it and then list all
 * its files, so a folder that already holds files would add them to the result.
 */
#include "PDFTools.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace glintfold::test {

QByteArray run(const QString& program, const QStringList& arguments, bool* ok) {
    QProcess p;
    p.start(program, arguments);
    const bool finished = p.waitForFinished(120000);
    // The exit code means something only after a normal exit, so that is tested first. A tool that
    // cannot start or takes over two minutes counts as failed too.
    const bool good = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // A caller that passes ok handles the failure itself, and no warning is logged.
    if (ok)
        *ok = good;
    else if (!good)
        qWarning().noquote() << program << arguments.join(u' ') << "failed:" << p.readAllStandardError();
    // The output is returned even after a failure, so callers must cope with empty or partial
    // text.
    return p.readAllStandardOutput();
}

bool pdfChecksClean(const QString& pdf) {
    bool ok = false;
    const QByteArray out = run(u"qpdf"_s, {u"--check"_s, pdf}, &ok);
    return ok && out.contains("No syntax or stream encoding errors found");
}

static QStringList filesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Name order is page order as long as the tools' numbers in the names have the same width.
    for (QString& n : names)
        n = folder + u'/' + n;
    return names;
}

QList<QSize> renderedPageSizes(const QString& pdf, const QString& workFolder) {
    QDir().mkpath(workFolder);
    // At 72 dpi one point becomes one pixel, so a page of 595 x 842 points gives a picture of that
    // size.
    run(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-png"_s, pdf, workFolder + u"/page"_s});
    QList<QSize> sizes;
    for (const QString& f : filesIn(workFolder))
        sizes.append(QImageReader(f).size());
    return sizes;
}

QStringList extractedImages(const QString& pdf, const QString& workFolder) {
    QDir().mkpath(workFolder);
    run(u"pdfimages"_s, {u"-all"_s, pdf, workFolder + u"/img"_s});
    return filesIn(workFolder);
}

QStringList decodedImages(const QString& pdf, const QString& workFolder) {
    QDir().mkpath(workFolder);
    run(u"pdfimages"_s, {u"-png"_s, pdf, workFolder + u"/img"_s});
    return filesIn(workFolder);
}

QByteArray decodedStream(const QString& pdf, int image) {
    // pdfimages -list: page num type width height color comp bpc enc interp object ID ...
    const QList<QByteArray> lines = run(u"pdfimages"_s, {u"-list"_s, pdf}).split('\n');
    // Two heading lines come first, so image 1 is in lines[2]. With one image listed, asking for
    // image 2 reaches the empty piece after the last newline, which the column check turns away.
    if (lines.size() < 2 + image)
        return {};
    const QList<QByteArray> columns = lines[1 + image].simplified().split(' ');
    if (columns.size() < 12)
        return {};
    const QString object = QString::fromLatin1(columns[10]);
    return run(u"qpdf"_s, {u"--show-object="_s + object, u"--filtered-stream-data"_s, pdf});
}

QString pdfText(const QString& pdf) {
    return QString::fromUtf8(run(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s}));
}

QList<PDFWord> pdfWords(const QString& pdf) {
    QList<PDFWord> words;
    QXmlStreamReader xml(run(u"pdftotext"_s, {u"-bbox"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s}));
    // The first page element raises this to 0.
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            ++page;
        } else if (xml.name() == u"word") {
            // The attributes are taken first because readElementText moves the reader on to the
            // word's end tag.
            const QXmlStreamAttributes a = xml.attributes();
            const QPointF topLeft(a.value(u"xMin"_s).toDouble(), a.value(u"yMin"_s).toDouble());
            const QPointF bottomRight(a.value(u"xMax"_s).toDouble(), a.value(u"yMax"_s).toDouble());
            words.append({xml.readElementText(), page, QRectF(topLeft, bottomRight)});
        }
    }
    return words;
}

int pdfPageCount(const QString& pdf) {
    return run(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf}).trimmed().toInt();
}

} // namespace glintfold::test
