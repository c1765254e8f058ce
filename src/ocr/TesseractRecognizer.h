#pragma once

#include "TextRecognition.h"

#include <atomic>
#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace glintfold {

// Korean and English text through Tesseract's LSTM engine. One object per thread; each holds its
// models (about 30 MB) while it lives.
class TesseractRecognizer final : public TextRecognizer {
public:
    static inline const char* const languages = recognizerModels;

    // Sparse text: a screen is scattered labels, lines and blocks, and a capture of a region may hold
    // one line only, which the automatic page layout (3) reads as an empty page.
    static constexpr int pageSegmentation = recognizerPageSegmentation;

    // `models` and `scale` (the image enlarged that many times first) other than the defaults are for
    // measuring.
    explicit TesseractRecognizer(const QString& models = QString::fromLatin1(languages), int scale = 1);
    ~TesseractRecognizer() override;

    // Whether the models are installed (tesseract-ocr-script-hang, tesseract-ocr-eng).
    [[nodiscard]] static bool available();

    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] std::optional<RecognizedPage> recognize(const QImage& image) override;
    void cancel() override { m_cancelled = true; }

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    int m_scale = 1;
    std::atomic<bool> m_cancelled = false;
    bool m_ready = false;
};

} // namespace glintfold
