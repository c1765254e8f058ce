/*
 * Draws pages of known sentences and scores how many of their words turn up in a text.
 * `makeTextPage` notes each word and its box while drawing it, so a page carries its own expected
 * result, and `wordRecall` looks those words up through `TextSearch`.
 */
#include "TextPages.h"

#include "TextRecognition.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace glintfold::test {

namespace {

// Korean and English alternate, so a block of four lines takes two sentences of each.
const QStringList sentences = {
    u"보관함에 캡처를 차곡차곡 쌓고 순서대로 내보냅니다"_s,
    u"The quick brown fox jumps over the lazy dog"_s,
    u"회의록 정리: 다음 주 월요일까지 보고서를 제출해 주세요"_s,
    u"Export the current order as one searchable document"_s,
    u"슬라이드 발표 자료와 전자책 페이지를 한 번에 모읍니다"_s,
    u"Press the function key to capture the whole screen"_s,
    u"한국어 문장 인식 정확도를 측정하기 위한 예시 문단입니다"_s,
    u"Linux desktop tray application written with Qt"_s,
    u"분기별 매출 보고서 표와 그래프를 검토했습니다"_s,
    u"Quarterly revenue table reviewed by the finance team"_s,
    u"내일 오전 열 시에 프로젝트 일정을 다시 확인합니다"_s,
    u"Searchable archive of slides, books and documents"_s,
};

struct Style {
    const char16_t* family;
    int pixels;
    bool dark;
};

const Style styles[] = {
    {u"Noto Sans CJK KR", 15, false}, {u"Noto Serif CJK KR", 16, false}, {u"Noto Sans CJK KR", 13, false},
    {u"DejaVu Sans", 14, false},      {u"Noto Sans CJK KR", 20, true},   {u"Noto Serif CJK KR", 18, false},
};

} // namespace

TextPage makeTextPage(QSize size, int number) {
    TextPage page{QImage(size, QImage::Format_RGB32), {}};
    page.image.fill(Qt::white);
    QPainter p(&page.image);
    p.setRenderHint(QPainter::TextAntialiasing);
    int y = 24;
    // Page 1 starts at sentence 5, page 2 at sentence 10; as 5 and 12 share no factor, twelve
    // pages pass before a start repeats.
    int line = number * 5;
    for (int block = 0; y < size.height() - 40; ++block) {
        const Style& style = styles[(block + number) % std::size(styles)];
        QFont font(QString::fromUtf16(style.family));
        font.setPixelSize(style.pixels);
        p.setFont(font);
        const QFontMetrics metrics(font);
        const int lines = 4;
        // Worked out before drawing so that a block is never cut off at the bottom: a font 20
        // pixels high needs 4 * 26 + 12 = 116.
        const int height = lines * (metrics.height() + 6) + 12;
        if (y + height > size.height())
            break;
        const QColor ink = style.dark ? QColor(0xee, 0xee, 0xee) : QColor(0x1d, 0x1d, 0x1f);
        if (style.dark)
            p.fillRect(QRect(0, y - 6, size.width(), height), QColor(0x2b, 0x2b, 0x2d));
        p.setPen(ink);
        for (int i = 0; i < lines; ++i, ++line) {
            int x = 28 + (block % 3) * 12;
            // drawText places the baseline, while the recorded box starts at the top of the line,
            // hence the ascent.
            const int baseline = y + metrics.ascent();
            for (const QString& word : sentences[line % sentences.size()].split(u' ')) {
                const int width = metrics.horizontalAdvance(word);
                // The rest of the sentence is neither drawn nor recorded, so the expected words
                // are exactly the visible ones.
                if (x + width > size.width() - 20)
                    break;
                p.drawText(x, baseline, word);
                page.words.append({word, QRect(x, y, width, metrics.height())});
                x += width + metrics.horizontalAdvance(u' ');
            }
            // The sentence index moves on with each line, also when the line was cut short.
            y += metrics.height() + 6;
        }
        y += 24;
    }
    return page;
}

double wordRecall(const TextPage& page, const QString& text) {
    // Avoids dividing by zero when the size leaves no room for a word.
    if (page.words.isEmpty())
        return 0;
    qsizetype found = 0;
    for (const TextPage::Word& w : page.words) {
        // Found as the search finds it; punctuation that may be read differently does not count.
        QString word = w.text;
        word.remove(u':');
        found += TextSearch(word).matches(text);
    }
    return double(found) / double(page.words.size());
}

} // namespace glintfold::test
