#pragma once

#include "TextIndex.h"
#include "TextRecognition.h"

#include <QLibrary>
#include <QStringList>
#include <memory>
#include <mutex>

namespace glintfold {

// The text recogniser, in a module of its own that is opened on first use: the program idling in
// the tray never loads Tesseract and what it brings.
class RecognizerModule {
public:
    // The first of `candidates` (module paths) that opens is used.
    explicit RecognizerModule(QStringList candidates);

    // Whether the recogniser's models are where Tesseract looks for them ($TESSDATA_PREFIX, else
    // the Debian packages' folder): asked without loading anything.
    [[nodiscard]] static bool modelsInstalled();

    // A new recogniser, or none when the module or the models are missing. Any thread may ask.
    [[nodiscard]] std::unique_ptr<TextRecognizer> make();

    // make() of one module shared by all who hold the function (the search, the export, the reader
    // ahead), so that it is opened once.
    [[nodiscard]] static MakeRecognizer maker(QStringList candidates);

private:
    void open();

    QStringList m_candidates;
    QLibrary m_library;
    // The background reader and a search may ask for their first recogniser at the same moment.
    std::once_flag m_opened;
    TextRecognizer* (*m_make)() = nullptr;
};

} // namespace glintfold
