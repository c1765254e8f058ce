#pragma once

#include "TextRecognition.h"

#include <QHash>
#include <QImage>

namespace glintfold::test {

// A recogniser that reads a picture's text from its width: 40 "매출 보고서", 41 "Revenue table", 42
// "분기 매출 목표"; any other width cannot be read. Words lie side by side, 10 x 8 pixels each.
class WidthReader final : public TextRecognizer {
public:
    std::optional<RecognizedPage> recognize(const QImage& image, const Progress& = {}) override {
        static const QHash<int, QString> texts{{40, QStringLiteral("매출 보고서")},
                                               {41, QStringLiteral("Revenue table")},
                                               {42, QStringLiteral("분기 매출 목표")}};
        if (!texts.contains(image.width()))
            return std::nullopt;
        RecognizedPage page{image.size(), {}};
        for (const QString& word : texts[image.width()].split(u' '))
            page.words.append({word, QRect(int(page.words.size()) * 12, 2, 10, 8), 90});
        return page;
    }
};

} // namespace glintfold::test
