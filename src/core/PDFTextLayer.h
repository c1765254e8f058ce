#pragma once

#include "TextRecognition.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRectF>
#include <string>

namespace glintfold {

// The invisible text a searchable PDF lays over each picture: the recognised words, each drawn in
// text render mode 3 (neither filled nor stroked) over the pixels it was read from, in a font whose
// glyphs are empty. Viewers search, select and copy it; nothing of it is ever seen.
//
// The font is a Type 0 font with Identity-H encoding: every distinct character of the document gets
// a two-byte code (a CID) of its own, and the font's ToUnicode map gives each code its character
// back, so copying yields the real Korean and English text.
class PDFTextLayer {
public:
    // Every glyph is half an em wide; a word is stretched to its box.
    static constexpr int glyphWidth = 500;
    static constexpr int unitsPerEm = 1000;
    // The usual split of an em, which readers that take their own defaults also assume: a word's box
    // is exactly the em of its glyphs.
    static constexpr int ascent = 800;
    static constexpr int descent = -200;

    // Codes for every character of these pages.
    explicit PDFTextLayer(const QList<const RecognizedPage*>& pages);

    // The page content that places `page`'s words over its picture, drawn at `imageRect` (PDF
    // points, origin bottom-left) with the font named `fontName`; empty without words.
    [[nodiscard]] std::string content(const RecognizedPage& page, const QRectF& imageRect,
                                      const char* fontName) const;

    // The words as the layer lays them, so that readers that rebuild lines and columns from the
    // words' boxes (pdftotext, the viewers built on poppler) read them in the recogniser's order:
    // each with its line's top and height, so that the words of one line share a baseline and a size
    // as drawn text does, however much their ink differs ("표와" against "시에"); lines set one under
    // another in about one size in exactly one; a word followed by a wide blank (a terminal's, or
    // justified text's) reaching across it to a fifth of the size before the next word. The
    // recogniser's words as they are (it has put the spaces where the ink has them); words without
    // a box left out.
    [[nodiscard]] static QList<RecognizedWord> laidOut(const QList<RecognizedWord>& words);

    // The ToUnicode CMap of the codes.
    [[nodiscard]] std::string toUnicode() const;
    // The CIDToGIDMap stream: every code to the one empty glyph (glyph 1).
    [[nodiscard]] std::string cidToGlyphMap() const;
    [[nodiscard]] int codeCount() const { return int(m_characters.size()); }

    // A TrueType font of two empty glyphs (.notdef and one more), glyphWidth wide, with these
    // metrics.
    [[nodiscard]] static QByteArray invisibleFont();

private:
    // The hex string of a word's codes.
    [[nodiscard]] std::string encode(const QString& text) const;

    QList<char32_t> m_characters; // by code - 1
    QHash<char32_t, int> m_codes; // character → code (1…)
};

} // namespace glintfold
