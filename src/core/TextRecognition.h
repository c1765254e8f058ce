#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

namespace glintfold {

// The recogniser's models: Tesseract's Hangul script model with English. On generated screens of
// Korean and English text it finds as many words as the Korean language model in two thirds of the
// time, and enlarging the screen first finds no more (bench/ocr.cpp). Results are kept under this
// name (with the page segmentation): another choice reads the captures again.
inline constexpr const char* recognizerModels = "Hangul+eng";
inline constexpr int recognizerPageSegmentation = 11;

// One word found in a capture, in image pixels, with the recogniser's confidence (0–100).
struct RecognizedWord {
    QString text;
    QRect box;
    float confidence = 0;

    friend bool operator==(const RecognizedWord&, const RecognizedWord&) = default;
};

// What was read in one capture.
struct RecognizedPage {
    QSize size;
    QList<RecognizedWord> words;

    // The words in reading order, separated by spaces.
    [[nodiscard]] QString text() const;

    // The form kept in the cache: compact JSON. `decode` trusts nothing: a damaged or foreign entry
    // is none, and is recognised again.
    [[nodiscard]] QByteArray encode() const;
    [[nodiscard]] static std::optional<RecognizedPage> decode(const QByteArray& json);

    friend bool operator==(const RecognizedPage&, const RecognizedPage&) = default;
};

// Reads the text of a capture. Implementations may be slow (seconds for a 4K screen of text) and are
// called off the window thread; one object is used by one thread at a time.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    // None when the image cannot be read as text at all (the engine failed) or the reading was
    // cancelled.
    [[nodiscard]] virtual std::optional<RecognizedPage> recognize(const QImage& image) = 0;
    // Stops a recognition under way on another thread soon, and reads nothing after: the recogniser
    // is about to be let go.
    virtual void cancel() {}
};

// Whether a capture's text holds every word of a search: Unicode-normalised (NFC), case-folded, and
// Korean-aware: a recogniser may split a Hangul word into syllables ("보관 함"), so a word also
// matches the text with its spaces taken out; particles after a word ("캡처를") still match
// ("캡처").
class TextSearch {
public:
    explicit TextSearch(const QString& query);

    [[nodiscard]] bool isEmpty() const { return m_words.isEmpty(); }
    [[nodiscard]] const QStringList& words() const { return m_words; }
    [[nodiscard]] bool matches(const QString& text) const;
    // The indexes of the words (in reading order) that make up a match of a search word: a word
    // holding one, or a run of neighbours that holds one once their spaces are taken out (the
    // syllables of a split Hangul word).
    [[nodiscard]] QList<int> matchingWords(const QList<RecognizedWord>& words) const;

    // The form both sides are compared in.
    [[nodiscard]] static QString folded(const QString& text);

private:
    QStringList m_words;
};

} // namespace glintfold
