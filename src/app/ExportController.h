#pragma once

#include "DesktopServices.h"
#include "LibraryController.h"
#include "NoticeBoard.h"
#include "ProgressWatch.h"
#include "SettingsController.h"
#include "TextController.h"

#include <QObject>

namespace glintfold {

// Exporting the library's selection (or all it shows) as one PDF, in the library's order: the
// destination asked for, pages not read yet read first when the PDF is to be searchable, one at a time.
class ExportController final : public QObject {
    Q_OBJECT

public:
    ExportController(const SettingsController& settings, const LibraryController& library,
                     const TextController& text, const DesktopServices& desktop, NoticeBoard& notices,
                     QObject* parent = nullptr);

    void exportPdf();
    [[nodiscard]] bool isExporting() const { return m_isExporting; }
    // While an export reads the text of its pages first: how far it is.
    [[nodiscard]] std::optional<ReadingProgress> reading() const { return m_progress.progress(); }

Q_SIGNALS:
    void isExportingChanged();
    void progressChanged();

private:
    void setExporting(bool value);
    void write(const QStringList& paths, const QString& destination);

    const SettingsController& m_settings;
    const LibraryController& m_library;
    const TextController& m_text;
    const DesktopServices& m_desktop;
    NoticeBoard& m_notices;
    bool m_isExporting = false;
    ProgressWatch m_progress;
};

} // namespace glintfold
