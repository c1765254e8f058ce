#pragma once

#include "TextLineFinder.h"
#include "TextRecognition.h"
#include "WordSpacing.h"

#include <atomic>
#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace glintfold {

// Korean and English text through Tesseract's LSTM engine, line by line. One object per thread;
// each holds its models (about 30 MB) while it lives.
class TesseractRecognizer final : public TextRecognizer {
public:
    static inline const char* const languages = recognizerModels;

    // How a capture is read. The defaults are the program's; the others are there to be measured
    // against them (bench/ocr.cpp), on the screens of tests/support/ocr_corpus.py.
    struct Options {
        enum class Layout {
            lines,  // the lines TextLineFinder finds, each read as one line
            page,   // Tesseract's own page layout (its command line's default)
            sparse, // Tesseract's sparse text
        };
        Layout layout = Layout::lines;
        // Lines lower than this are enlarged to it first. Measured on the corpus: 32 px reads as
        // many Korean words as any other height from 24 to 48 and the most English ones.
        int lineHeight = 32;
        // What is no text is left out: a line on a background less flat than minFlatness (a
        // photograph), a line on a busy one (less flat than busyFlatness) read with less than
        // busyConfidence on average, any line read with less than minLineConfidence on average
        // (the parts of an icon), a word read with less than minConfidence. Chosen on the corpus
        // (bench/ocr.cpp): with these, its photographs, noise and icons give two words in all, and
        // no more than 0.3 % of the Korean words found goes; dropping words by their own
        // confidence instead costs 1 % of them at 30 and still leaves 22 words.
        // A line on a background at least sureFlatness flat, the way a window sets its own text,
        // is kept whatever its confidence: Tesseract gives a short line of Hangul little even where
        // it reads it right ("매우 작게" at 5).
        float minFlatness = 0.6f;
        float sureFlatness = 0.95f;
        float busyFlatness = 0.85f;
        float busyConfidence = 60;
        float minLineConfidence = 40;
        float minConfidence = 0;
        // The models that read every line, and those that read again what the first found no
        // Hangul in.
        QString models = QStringLiteral("Hangul");
        QString latinModels = QStringLiteral("eng");
        // Tesseract chooses among all the models word by word instead.
        bool mixModels = false;
    };

    TesseractRecognizer();
    explicit TesseractRecognizer(Options options);
    ~TesseractRecognizer() override;

    // Whether what was read on a line is text (see Options).
    [[nodiscard]] static bool keeps(const Options& options, const TextLine& line,
                                    const QList<WordSpacing::Glyph>& glyphs);

    // Whether the models are installed (tesseract-ocr-script-hang, tesseract-ocr-eng).
    [[nodiscard]] static bool available();

    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] const Options& options() const { return m_options; }
    [[nodiscard]] std::optional<RecognizedPage> recognize(const QImage& image,
                                                          const Progress& progress = {}) override;
    void cancel() override { m_cancelled = true; }

private:
    // Where a part of the picture came from: the block it is, where it lay, how much it was
    // enlarged.
    struct Placement {
        bool severalLines = false;
        QPoint origin;
        double scale = 1;
        QSize pageSize;
    };

    [[nodiscard]] bool readLines(const QImage& grey, RecognizedPage& page, const Progress& progress);
    [[nodiscard]] bool readPage(const QImage& grey, RecognizedPage& page);
    [[nodiscard]] bool readPart(tesseract::TessBaseAPI& api, const QImage& part, const Placement& at,
                                QList<WordSpacing::Glyph>& glyphs);
    // Reads what is set in the engine: its glyphs, placed back on the page.
    [[nodiscard]] bool readSetImage(tesseract::TessBaseAPI& api, QPoint origin, double scale, QSize pageSize,
                                    QList<WordSpacing::Glyph>& glyphs);
    // The glyphs of a part read again with the Latin models where the first read Latin.
    [[nodiscard]] bool readLatinAgain(const QImage& part, const Placement& at,
                                      QList<WordSpacing::Glyph>& glyphs);
    // The words of the glyphs read in each line found, line by line, spaced as the line's ink and
    // the page's lines of its size bear them out, after the page's lines.
    static void addLines(const QImage& grey,
                         const QList<std::pair<TextLine, QList<WordSpacing::Glyph>>>& read,
                         RecognizedPage& page);

    Options m_options;
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    std::unique_ptr<tesseract::TessBaseAPI> m_latin; // the Latin models, when a line has no Hangul
    std::atomic<bool> m_cancelled = false;
    bool m_ready = false;
};

} // namespace glintfold
