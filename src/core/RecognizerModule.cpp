#include "RecognizerModule.h"

#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace glintfold {

RecognizerModule::RecognizerModule(QStringList candidates)
    : m_candidates(std::move(candidates)) {}

bool RecognizerModule::open() {
    if (m_tried)
        return m_make != nullptr;
    m_tried = true;
    for (const QString& path : std::as_const(m_candidates)) {
        if (!QFileInfo::exists(path))
            continue;
        m_library.setFileName(path);
        if (!m_library.load())
            continue;
        m_make = reinterpret_cast<TextRecognizer* (*)()>(m_library.resolve("glintfold_make_recognizer"));
        if (m_make)
            return true;
        m_library.unload();
    }
    return false;
}

bool RecognizerModule::modelsInstalled() {
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    const QString folder = prefix.isEmpty() ? u"/usr/share/tesseract-ocr/5/tessdata"_s : prefix;
    const QStringList models = QString::fromLatin1(recognizerModels).split(u'+');
    return std::ranges::all_of(models, [&](const QString& model) {
        return QFileInfo(folder + u'/' + model + u".traineddata"_s).isReadable();
    });
}

std::unique_ptr<TextRecognizer> RecognizerModule::make() {
    return open() ? std::unique_ptr<TextRecognizer>(m_make()) : nullptr;
}

} // namespace glintfold
