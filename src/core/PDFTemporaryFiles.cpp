#include "PDFExporter.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

using namespace Qt::StringLiterals;

// The names of an export's temporary files, apart from the writer: the library clears a killed
// export's leftovers also in builds without the PDF writer (the fuzz targets).
namespace glintfold {

QString PDFExporter::temporaryPath(const QString& destination) {
    const QFileInfo info(destination);
    return info.absolutePath() + u"/."_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
           u".pdf.tmp"_s;
}

bool PDFExporter::isTemporaryName(const QString& name) {
    static const QRegularExpression pattern(
        u"^\\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.pdf\\.tmp$"_s);
    return pattern.match(name).hasMatch();
}

} // namespace glintfold
