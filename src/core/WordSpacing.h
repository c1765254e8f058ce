#pragma once

#include "TextRecognition.h"

#include <QImage>
#include <QRect>
#include <vector>

// Where a line of recognised text has its spaces, from the ink of the line itself.
//
// Tesseract's Hangul models space a line by the gaps they see, and at screen sizes the gap between
// two syllables of one word is often as wide to them as a space: "실패했습니다" comes out as
// "실 패 했 습 니 다"; in a terminal, where Hangul takes two cells, a space before a Latin word goes
// unread as often ("명령은xz"). Searching takes the spaces out, but a PDF viewer's find and a double
// click do not, so a word must be whole. The ink tells: within a word the blank between two glyphs
// is the glyphs' own side bearings, a space adds a fifth of an em or more to it.
namespace glintfold::WordSpacing {

// Which columns of `box` in the grey picture hold ink: a pixel that differs clearly from the line's
// background grey, darker or, for light letters on dark, lighter.
[[nodiscard]] std::vector<bool> inkColumns(const QImage& grey, const QRect& box, bool lightOnDark,
                                           int background);

// One character as the recogniser read it: where it stands, whether the recogniser began a word
// with it (put a space before it), the confidence of that word, its line, and the box of its word
// (Tesseract's boxes of single glyphs are rough; those of words are good).
struct Glyph {
    QString text;
    QRect box;
    bool startsWord = false;
    float confidence = 0;
    int line = 0;
    QRect wordBox;

    friend bool operator==(const Glyph&, const Glyph&) = default;
};

// What a line shows of how its font sets words: its letters' height, the blanks inside the words
// the recogniser read, and how far apart each Hangul syllable stands from the one before.
struct LineMeasure {
    int height = 0;
    std::vector<int> inside;
    std::vector<double> pitches;
};

// The words of one line's glyphs (in order). Where a Hangul syllable stands on either side of a
// gap, the ink decides: a space where the syllables stand a space apart and the blank between them
// is as wide as a space, none where it is only what lies between the glyphs of one word. Between
// Latin glyphs the recogniser's spaces stay, which are right. `ink` are the columns of the line from
// `inkLeft` on (image pixels). `alike` is what the lines of about this size on the page show
// together (a line of a few words shows too little alone); the line's own when none.
[[nodiscard]] QList<RecognizedWord> words(const QList<Glyph>& glyphs, const std::vector<bool>& ink,
                                          int inkLeft, const LineMeasure& alike = {});

// One line of glyphs with the ink of its columns from `inkLeft` on, as words() takes them.
struct InkedLine {
    QList<Glyph> glyphs;
    std::vector<bool> ink;
    int inkLeft = 0;
};

// The words of each of a page's lines, each line spaced by its own ink and by what the page's lines
// of about its size show together.
[[nodiscard]] QList<QList<RecognizedWord>> pageWords(const QList<InkedLine>& lines);

// The glyphs grouped into the words the recogniser read (a line's start begins one too), and the
// box of such a group.
[[nodiscard]] QList<QList<Glyph>> byWord(const QList<Glyph>& glyphs);
[[nodiscard]] QRect boxOf(const QList<Glyph>& glyphs);

// The words as the recogniser spaced them.
[[nodiscard]] QList<RecognizedWord> wordsAsRead(const QList<Glyph>& glyphs);

} // namespace glintfold::WordSpacing
