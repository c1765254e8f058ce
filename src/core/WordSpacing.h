#pragma once

#include "TextRecognition.h"

#include <QImage>
#include <QRect>
#include <vector>

// Where a line of recognised text has its spaces, from the ink of the line itself.
//
// Tesseract's Hangul models space a line by the gaps they see, and at screen sizes the gap between
// two syllables of one word is often as wide to them as a space: "실패했습니다" comes out as
// "실 패 했 습 니 다". Searching takes the spaces out, but a PDF viewer's find and a double click do
// not, so a word must be whole. The ink tells: within a word the blank between two glyphs is the
// glyphs' own side bearings, a space adds a fifth of an em or more to it.
namespace glintfold::WordSpacing {

// Which columns of `box` in the grey picture hold ink: a pixel that differs clearly from the line's
// background (the median of the pixels just around the box), darker or, for light letters on
// dark, lighter.
[[nodiscard]] std::vector<bool> inkColumns(const QImage& grey, const QRect& box, bool lightOnDark);

// The words of one line (in order), with each space that the ink does not bear out taken away where
// a Hangul syllable stands on either side of it. Latin words keep the recogniser's spaces, which are
// right. `ink` are the columns of the line from `inkLeft` on (image pixels).
[[nodiscard]] QList<RecognizedWord> joined(const QList<RecognizedWord>& words, const std::vector<bool>& ink,
                                           int inkLeft);

} // namespace glintfold::WordSpacing
