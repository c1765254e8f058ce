#pragma once

#include <QImage>
#include <QList>
#include <QRect>

namespace glintfold {

// One line of text found on a screen picture, before it is read.
struct TextLine {
    QRect box;                 // the ink of the line, in image pixels
    bool lightOnDark = false;  // the letters are lighter than what lies behind them
    int block = 0;             // the lines of one block (a column, a paragraph) follow one another
    bool severalLines = false; // lines that could not be told apart (joined by something tall)
    // The share of the pixels just around the line that have the background's grey: 1 on the flat
    // colour that screens draw text on, less on a photograph or inside an icon.
    float flatness = 1;
    // The grey the letters stand on: the median just around the line.
    int background = 255;

    friend bool operator==(const TextLine&, const TextLine&) = default;
};

// Finds the lines of text on a screen picture, in reading order, for the recogniser to read one at
// a time.
//
// A recogniser's own page layout is made for scanned paper: on a screen it misses text on tinted
// panels and in table columns, and its sparse-text mode reads the two halves of a stacked Hangul
// syllable (수, 없) as two words. Screens are simpler: letters are sharp edges on flat colour. So
// ink is where the picture changes sharply (whatever the colours, light on dark too), its pieces are
// grouped into lines and columns by the blank space between them (rows first, then wide gaps across a
// row, again and again), and what no letter can be (rules, frames that hold other ink, tall shapes)
// is left out.
namespace TextLineFinder {

// The least difference in grey within three pixels that counts as an edge of a letter: grey hints on
// white and the dimmed text of dark themes pass, the faint rules between table rows do not.
inline constexpr int edgeContrast = 40;
// Taller ink is no line of text (pictures, frames); half a 4K screen of one line is.
inline constexpr int tallestLine = 400;

[[nodiscard]] QList<TextLine> find(const QImage& image);

} // namespace TextLineFinder

} // namespace glintfold
