#pragma once

#include "TextRecognition.h"

#include <QHash>
#include <QImage>

namespace glintfold::test {

// A recogniser that reads a picture's text from its width: 40 "매출 보고서", 41 "Revenue table", 42
// "분기 매출 목표", 45 the two lines "첫째 줄" and "둘째 줄", 46 nothing at all; any other width cannot be
// read. Words lie side by side, 10 x 8 pixels each, a line's under the one before.
class WidthReader final : public TextRecognizer {
public:
    std::optional<RecognizedPage> recognize(const QImage& image, const Progress& = {}) override {
        static const QHash<int, QString> texts{{40, QStringLiteral("매출 보고서")},
                                               {41, QStringLiteral("Revenue table")},
                                               {42, QStringLiteral("분기 매출 목표")},
                                               {45, QStringLiteral("첫째 줄\n둘째 줄")},
                                               {46, QString()}};
        if (!texts.contains(image.width()))
            return std::nullopt;
        RecognizedPage page{image.size(), {}};
        const QStringList lines = texts[image.width()].split(u'\n', Qt::SkipEmptyParts);
        for (int line = 0; line < lines.size(); ++line)
            for (const QString& word : lines[line].split(u' '))
                page.words.append(
                    {word, QRect(int(page.words.size()) * 12 % 36, 2 + line * 10, 10, 8), 90, line});
        return page;
    }
};

} // namespace glintfold::test
