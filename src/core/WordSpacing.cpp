#include "WordSpacing.h"

#include <algorithm>

namespace glintfold::WordSpacing {

namespace {

constexpr int inkContrast = 40;

bool isHangul(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0x1100 && u <= 0x11FF) || (u >= 0x3130 && u <= 0x318F);
}

// The first and last inked column within [from, to] (offsets into `ink`); none when there is none.
std::pair<int, int> inkedSpan(const std::vector<bool>& ink, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, int(ink.size()) - 1);
    int first = -1, last = -1;
    for (int x = from; x <= to; ++x)
        if (ink[std::size_t(x)]) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

} // namespace

std::vector<bool> inkColumns(const QImage& grey, const QRect& box, bool lightOnDark) {
    const QRect area = box.intersected(grey.rect());
    std::vector<bool> ink(std::size_t(std::max(0, box.width())), false);
    if (area.isEmpty())
        return ink;
    // The background: the median grey of the ring just outside the box.
    const QRect ring = area.adjusted(-2, -2, 2, 2).intersected(grey.rect());
    std::vector<std::uint8_t> around;
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        const std::uint8_t* row = grey.constScanLine(y);
        for (int x = ring.left(); x <= ring.right(); ++x)
            if (!area.contains(x, y))
                around.push_back(row[x]);
    }
    if (around.empty())
        return ink;
    std::ranges::nth_element(around, around.begin() + std::ptrdiff_t(around.size() / 2));
    const int background = around[around.size() / 2];
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const std::uint8_t* row = grey.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            const int d = lightOnDark ? row[x] - background : background - row[x];
            if (d >= inkContrast)
                ink[std::size_t(x - box.left())] = true;
        }
    }
    return ink;
}

namespace {

// Otsu's split of a few gap widths into narrow and wide: the width from which a gap is wide.
int splitOf(std::vector<int> gaps) {
    if (gaps.empty())
        return 0;
    std::ranges::sort(gaps);
    double best = -1;
    int split = gaps.back() + 1;
    for (std::size_t i = 1; i < gaps.size(); ++i) {
        if (gaps[i] == gaps[i - 1])
            continue;
        double narrow = 0, wide = 0;
        for (std::size_t j = 0; j < gaps.size(); ++j)
            (j < i ? narrow : wide) += gaps[j];
        narrow /= double(i);
        wide /= double(gaps.size() - i);
        const double between = double(i) * double(gaps.size() - i) * (wide - narrow) * (wide - narrow);
        if (between > best) {
            best = between;
            split = gaps[i];
        }
    }
    return split;
}

} // namespace

QList<RecognizedWord> joined(const QList<RecognizedWord>& words, const std::vector<bool>& ink, int inkLeft) {
    if (words.size() < 2 || ink.empty())
        return words;
    // The height of the line's letters: the median of its words' (the line's own box may hold an
    // icon beside them).
    std::vector<int> heights;
    for (const RecognizedWord& w : words)
        heights.push_back(w.box.height());
    std::ranges::nth_element(heights, heights.begin() + std::ptrdiff_t(heights.size() / 2));
    const int lineHeight = std::max(1, heights[heights.size() / 2]);
    // Every blank between two inked columns of the line: those inside the recogniser's words, and
    // those at its spaces.
    std::vector<int> gaps;
    const auto blanks = [&](int from, int to) {
        int run = 0;
        for (int x = from; x <= to; ++x) {
            if (!ink[std::size_t(x)]) {
                ++run;
            } else if (run > 0) {
                gaps.push_back(run);
                run = 0;
            }
        }
    };
    QList<std::pair<int, int>> spans;
    for (const RecognizedWord& w : words) {
        spans.append(inkedSpan(ink, w.box.left() - inkLeft, w.box.right() - inkLeft));
        if (spans.last().first >= 0)
            blanks(spans.last().first, spans.last().second);
    }
    std::vector<int> between(std::size_t(words.size()), -1); // before word i
    for (qsizetype i = 1; i < words.size(); ++i) {
        const int last = spans[i - 1].second, first = spans[i].first;
        if (last < 0 || first < 0)
            continue;
        int gap = 0;
        for (int x = last + 1; x < first; ++x)
            gap += !ink[std::size_t(x)];
        between[std::size_t(i)] = gap;
        gaps.push_back(gap);
    }
    // Within a word the blank between glyphs is their side bearings, a space adds a fifth of an em
    // or more to it: the gaps of a line fall into two groups, split where they part. The split is
    // never under a sixth of the line's height (a line of one word has only narrow gaps), and a gap
    // of almost half its height is a space whatever the rest.
    // Wider gaps (a column of line numbers, an indent) count as an em: one of them must not draw
    // the split above every space.
    for (int& gap : gaps)
        gap = std::min(gap, lineHeight);
    const int floor = std::max(2, (lineHeight * 17 + 99) / 100);
    const int spaced = std::clamp(splitOf(gaps), floor, std::max(floor, lineHeight * 45 / 100));

    QList<RecognizedWord> out{words.front()};
    for (qsizetype i = 1; i < words.size(); ++i) {
        RecognizedWord& previous = out.last();
        const RecognizedWord& next = words[i];
        const bool hangul = (!previous.text.isEmpty() && isHangul(previous.text.back())) ||
                            (!next.text.isEmpty() && isHangul(next.text.front()));
        const int gap = between[std::size_t(i)];
        if (hangul && gap >= 0 && gap < spaced && next.line == previous.line) {
            previous.text += next.text;
            previous.box |= next.box;
            previous.confidence = std::min(previous.confidence, next.confidence);
        } else {
            out.append(next);
        }
    }
    return out;
}

} // namespace glintfold::WordSpacing
