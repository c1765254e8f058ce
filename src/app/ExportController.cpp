/*
 * Writes the library's export targets into one PDF, in three steps: collect the paths, ask for a
 * destination, then read and write on a worker pool. The job works on copies of the settings and
 * the text index, and its result is handled back on the controller's thread. The exporting flag is
 * up from the start of the write until that result arrives, and keeps a second export out.
 */
#include "ExportController.h"

#include "FreedMemory.h"
#include "PDFExporter.h"
#include "Parallel.h"
#include "ViewRules.h"

#include <QPointer>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace glintfold {

ExportController::ExportController(const SettingsController& settings, const LibraryController& library,
                                   const TextController& text, const DesktopServices& desktop,
                                   NoticeBoard& notices, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_library(library)
    , m_text(text)
    , m_desktop(desktop)
    , m_notices(notices) {
    connect(&m_progress, &ProgressWatch::ticked, this, &ExportController::progressChanged);
}

void ExportController::setExporting(bool value) {
    m_isExporting = value;
    Q_EMIT isExportingChanged();
}

void ExportController::exportPdf() {
    const QList<CaptureItem> targets = m_library.exportTargets();
    if (targets.isEmpty() || m_isExporting)
        return;
    // The paths are fixed before the dialog opens, so a selection changed meanwhile does not alter
    // what is exported.
    QStringList paths;
    for (const CaptureItem& item : targets)
        paths.append(item.path);
    const QString proposed = u"Glintfold-"_s + m_desktop.clock.now().toString(u"yyyyMMdd-HHmm"_s) + u".pdf"_s;
    // The answer may come after the controller is gone; the guarded pointer is then null and the
    // answer is dropped.
    const QPointer<ExportController> self(this);
    m_desktop.dialogs.choosePdfDestination(m_library.saveDirectory(), proposed,
                                           [self, paths](std::optional<QString> destination) {
                                               // The flag is tested again, since another export may
                                               // have begun while the dialog was open. Without a
                                               // destination nothing is written.
                                               if (self && destination && !self->m_isExporting)
                                                   self->write(paths, *destination);
                                           });
}

void ExportController::write(const QStringList& paths, const QString& destination) {
    setExporting(true);
    const PDFPageMode mode = m_settings.settings().pdfPageMode;
    const bool searchable = m_settings.settings().searchablePdf && m_text.readsText();
    const TextIndex index = m_text.reading().index;
    const MakeRecognizer make = m_text.reading().makeRecognizer;
    // Stays null unless the PDF is to be searchable; the job touches it only in that case. Shared
    // ownership keeps the counter alive for as long as the job holds it.
    std::shared_ptr<std::atomic<double>> reading;
    if (searchable) {
        reading = m_progress.begin(int(paths.size()));
        Q_EMIT progressChanged();
    }
    QtConcurrent::run(&Parallel::longJobs(), [paths, destination, mode, searchable, index, make, reading] {
        // Pages not read yet are read first: the document is written once, whole.
        PDFExporter::PageTexts texts;
        if (searchable) {
            const auto pages =
                readTexts(paths, index, make, [reading](ReadingProgress p) { *reading = p.done; });
            // The results line up with the paths by index; a page without a text gets no entry.
            for (qsizetype i = 0; i < paths.size(); ++i)
                if (pages[i])
                    texts.insert(paths[i], *pages[i]);
        }
        return PDFExporter::exportPdf(paths, destination, mode, searchable ? &texts : nullptr);
    }).then(this, [this, destination](const Result<PDFExportResult, PDFExportError>& result) {
        // Runs for success and failure alike, before the result is looked at, so a failed export
        // does not block the next one.
        m_progress.end();
        Q_EMIT progressChanged();
        setExporting(false);
        giveBackFreedMemory(); // the pages and the recognisers of the export
        if (!result.ok()) {
            m_notices.warn(result.error().errorDescription());
            return;
        }
        m_notices.show(Notice::make(ViewRules::exportedNotice(result.value()), false, destination));
    });
}

} // namespace glintfold
