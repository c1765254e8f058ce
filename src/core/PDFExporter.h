#pragma once

#include "AppSettings.h"
#include "ImageProbe.h"
#include "Result.h"
#include "TextRecognition.h"

#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace glintfold {

// Where one image goes: the page's media box is (0, 0, pageSize); imageRect is in PDF page
// coordinates (origin bottom-left).
struct PDFPageLayout {
    QSizeF pageSize;
    QRectF imageRect;

    friend bool operator==(const PDFPageLayout& a, const PDFPageLayout& b) {
        return a.pageSize.width() == b.pageSize.width() && a.pageSize.height() == b.pageSize.height() &&
               a.imageRect.x() == b.imageRect.x() && a.imageRect.y() == b.imageRect.y() &&
               a.imageRect.width() == b.imageRect.width() && a.imageRect.height() == b.imageRect.height();
    }
};

struct PDFExportResult {
    int pageCount = 0;
    QStringList skipped;      // inputs that could not be read, in input order
    int pagesWithoutText = 0; // of a searchable PDF: pages with no text to lay over them
    friend bool operator==(const PDFExportResult&, const PDFExportResult&) = default;
};

class PDFExportError {
public:
    enum class Kind { cannotWrite, noImages, noReadableImages, outOfResources };

    // `why`: the cause in Korean (a missing folder, no permission, a full disk, not a regular file).
    static PDFExportError cannotWrite(const QString& destination, const QString& why = {}) {
        return {Kind::cannotWrite, destination, why};
    }
    static PDFExportError noImages() { return {Kind::noImages, {}}; }
    static PDFExportError noReadableImages() { return {Kind::noReadableImages, {}}; }
    // The pages could not be read for want of file handles or memory: no fault of the images.
    static PDFExportError outOfResources(const QString& why) { return {Kind::outOfResources, {}, why}; }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] const QString& why() const { return m_why; }
    [[nodiscard]] QString errorDescription() const;

    friend bool operator==(const PDFExportError&, const PDFExportError&) = default;

private:
    PDFExportError(Kind kind, QString path, QString why = {})
        : m_kind(kind)
        , m_path(std::move(path))
        , m_why(std::move(why)) {}
    Kind m_kind;
    QString m_path;
    QString m_why;
};

// Captures, in the order given, as one PDF with a page per readable image.
//
// Images go into the document as they are stored wherever PDF allows (a PNG's compressed rows with
// the PNG predictors, a JPEG's bytes), supplied only while the file is written, so memory does not
// grow with the number of pages. Every input is first proven to decode, without keeping its pixels.
namespace PDFExporter {

inline constexpr QSizeF a4Portrait{595, 842};
inline constexpr double a4Margin = 24;

[[nodiscard]] PDFPageLayout layout(QSizeF pixelSize, double dpi, PDFPageMode mode);

// The hidden temporary file beside the destination: ".<UUID>.pdf.tmp".
[[nodiscard]] QString temporaryPath(const QString& destination);
// Whether a file name is one of those temporary files.
[[nodiscard]] bool isTemporaryName(const QString& name);

// The recognised text of inputs, by path, for a searchable PDF: an invisible text layer lies over each
// picture, which stays exactly as it is. A page without an entry has no text layer.
using PageTexts = QHash<QString, RecognizedPage>;

// The inputs proven readable, ready to become pages, and those that are skipped.
struct CheckedImages {
    QStringList inputs; // all of them, in order
    QList<ImageProbe::Probe> pages;
    QStringList skipped;
    int shortage = 0; // an errno: an image could not be opened for want of handles or memory
};
// Proves every input decodable (on all cores), keeping no pixels.
[[nodiscard]] CheckedImages check(const QStringList& images);
// Writes the checked images as pages. A file that vanished or changed since the check is skipped like
// an unreadable one (its page is never written from other bytes than those checked). Any write,
// flush or close error, or a document that does not read back whole, fails with cannotWrite and
// leaves the destination untouched.
[[nodiscard]] Result<PDFExportResult, PDFExportError> write(const CheckedImages& checked,
                                                            const QString& destination, PDFPageMode mode,
                                                            const PageTexts* texts = nullptr);

// check, then write. Blocks until the file is written; run it off the main thread. The destination appears
// only complete; an existing one is replaced only by a complete document; no temporary file survives a
// failure.
[[nodiscard]] Result<PDFExportResult, PDFExportError> exportPdf(const QStringList& images,
                                                                const QString& destination, PDFPageMode mode,
                                                                const PageTexts* texts = nullptr);

} // namespace PDFExporter

} // namespace glintfold
