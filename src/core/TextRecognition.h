#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace glintfold {

// The recogniser's models: Tesseract's Hangul script model with English. Results are kept under
// this name with the reading's own (recognizerReading): another choice reads the captures again.
inline constexpr const char* recognizerModels = "Hangul+eng";
// How the captures are read: the lines that TextLineFinder finds, one at a time (see
// TesseractRecognizer); the number changes whenever a change reads better, so that what was read the
// old way is read again.
inline constexpr const char* recognizerReading = "lines2";

// A precomposed Hangul syllable (가…힣).
[[nodiscard]] bool isHangulSyllable(QChar c);
// Hangul of any form: a syllable, or a jamo (conjoining or compatibility).
[[nodiscard]] bool isHangul(QChar c);

// What to install when the recogniser's models are missing, for the user.
[[nodiscard]] QString missingModelsHint();
// Why the captures' text cannot be read, as the settings say it: the models missing, or the recogniser
// not built into this program.
[[nodiscard]] QString textRecognitionUnavailable();
// Whether this program was built with the recogniser (Tesseract found when it was configured).
inline constexpr bool recognizerBuilt = GLINTFOLD_RECOGNIZER_BUILT;

// One word found in a capture, in image pixels, with the recogniser's confidence (0–100) and the
// line it stands in (lines are numbered in reading order; a line's words follow one another).
struct RecognizedWord {
    QString text;
    QRect box;
    float confidence = 0;
    int line = 0;

    friend bool operator==(const RecognizedWord&, const RecognizedWord&) = default;
};

// Where each line starts and ends in recognised pieces (words or glyphs, anything with a `line`)
// that follow one another line by line: [first, end) of each.
template<typename Piece>
[[nodiscard]] QList<std::pair<qsizetype, qsizetype>> lineRuns(const QList<Piece>& pieces) {
    QList<std::pair<qsizetype, qsizetype>> runs;
    for (qsizetype first = 0; first < pieces.size();) {
        qsizetype end = first;
        while (end < pieces.size() && pieces[end].line == pieces[first].line)
            ++end;
        runs.append({first, end});
        first = end;
    }
    return runs;
}

// What was read in one capture.
struct RecognizedPage {
    QSize size;
    QList<RecognizedWord> words;

    // The words in reading order: a line's words separated by spaces, the lines by line breaks.
    [[nodiscard]] QString text() const;
    // The same of the words from `first` to `last` (both included, in reading order), as a text
    // selection holds them.
    [[nodiscard]] QString text(qsizetype first, qsizetype last) const;
    // The word at a point of the image: the one whose box holds it, else the nearest; -1 without words.
    [[nodiscard]] qsizetype wordAt(QPointF point) const;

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
    // How far a reading has come, from 0 to 1, told from the reading thread now and then (a tall
    // capture takes a while).
    using Progress = std::function<void(double done)>;

    virtual ~TextRecognizer() = default;
    // None when the image cannot be read as text at all (the engine failed) or the reading was
    // cancelled.
    [[nodiscard]] virtual std::optional<RecognizedPage> recognize(const QImage& image,
                                                                  const Progress& progress = {}) = 0;
    // Stops a recognition under way on another thread soon, and reads nothing after: the recogniser
    // is about to be let go.
    virtual void cancel() {}
};

// A recognised word with what Korean spelling rules out put right: the formal endings "-ㅂ니다" and
// "-ㅂ니까", whose small final ㅂ recognisers read as ㅁ ("실행함니다"); Korean has no "-ㅁ니다".
[[nodiscard]] QString correctedHangul(const QString& word);

// Whether a capture's text holds every word of a search: Unicode-normalised (NFC), case-folded, and
// Korean-aware: a recogniser may split a Hangul word into syllables ("보관 함"), so a word also
// matches neighbours with their spaces taken out, from the start of one or up to the end of one
// (never from inside one word into the next: "니다 시작" does not hold "다시"); particles after a word
// ("캡처를") still match
// ("캡처"); and the final consonants ㅁ, ㅂ and ㅇ, which at screen sizes recognisers read one for
// another ("장치" as "잠치"), count as one.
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
