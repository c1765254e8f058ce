#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace glintfold::test {

// A screen of known Korean and English text, drawn at test time the way screens draw it: several
// fonts (Noto Sans and Serif CJK, DejaVu) at 13–20 pixels, black on white and light on dark.
struct TextPage {
    struct Word {
        QString text;
        QRect box; // where it is drawn, in pixels
    };
    QImage image;
    QList<Word> words;
};

// Page `number` (different text and layout for each) of the given size.
[[nodiscard]] TextPage makeTextPage(QSize size, int number = 0);

// The share of `page`'s words that a search of `text` finds.
[[nodiscard]] double wordRecall(const TextPage& page, const QString& text);

} // namespace glintfold::test
