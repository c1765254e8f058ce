/*
 * Opens the first candidate library that exports the factory function, once and on the first
 * request, and makes each recogniser through it; the check for models stays apart and never
 * touches the library.
 */
#include "RecognizerModule.h"

#include "TextRecognition.h"

#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace glintfold {

RecognizerModule::RecognizerModule(QStringList candidates)
    : m_candidates(std::move(candidates)) {}

void RecognizerModule::open() {
    for (const QString& path : std::as_const(m_candidates)) {
        if (!QFileInfo::exists(path))
            continue;
        m_library.setFileName(path);
        if (!m_library.load())
            continue;
        // The cast is unchecked, so the exported function must have exactly this signature.
        m_make = reinterpret_cast<TextRecognizer* (*)()>(m_library.resolve("glintfold_make_recognizer"));
        if (m_make)
            return;
        m_library.unload();
    }
}

bool RecognizerModule::modelsInstalled() {
    if (!recognizerBuilt)
        return false;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    const QString folder = prefix.isEmpty() ? u"/usr/share/tesseract-ocr/5/tessdata"_s : prefix;
    const QStringList models = QString::fromLatin1(recognizerModels).split(u'+');
    // Joined names are checked one by one: "a+b" needs both a.traineddata and b.traineddata to be
    // readable.
    return std::ranges::all_of(models, [&](const QString& model) {
        return QFileInfo(folder + u'/' + model + u".traineddata"_s).isReadable();
    });
}

std::unique_ptr<TextRecognizer> RecognizerModule::make() {
    // An open that finds nothing also uses up the flag: m_make stays null and later calls return
    // none without trying again.
    std::call_once(m_opened, [this] { open(); });
    return m_make ? std::unique_ptr<TextRecognizer>(m_make()) : nullptr;
}

MakeRecognizer RecognizerModule::maker(QStringList candidates) {
    return [module = std::make_shared<RecognizerModule>(std::move(candidates))] { return module->make(); };
}

} // namespace glintfold
