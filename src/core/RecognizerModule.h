#pragma once

#include "TextRecognition.h"

#include <QLibrary>
#include <QStringList>
#include <memory>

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

    // A new recogniser, or none when the module or the models are missing.
    [[nodiscard]] std::unique_ptr<TextRecognizer> make();

private:
    bool open();

    QStringList m_candidates;
    QLibrary m_library;
    bool m_tried = false;
    TextRecognizer* (*m_make)() = nullptr;
};

} // namespace glintfold
