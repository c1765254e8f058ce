#include "WordSpacing.h"

#include "Median.h"
#include "TextLineFinder.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace glintfold::WordSpacing {

namespace {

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

std::vector<bool> inkColumns(const QImage& grey, const QRect& box, bool lightOnDark, int background) {
    const QRect area = box.intersected(grey.rect());
    std::vector<bool> ink(std::size_t(std::max(0, box.width())), false);
    if (area.isEmpty())
        return ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const std::uint8_t* row = grey.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            const int d = lightOnDark ? row[x] - background : background - row[x];
            if (d >= TextLineFinder::edgeContrast)
                ink[std::size_t(x - box.left())] = true;
        }
    }
    return ink;
}

namespace {

// Otsu's split of a few gap widths into narrow and wide, on a logarithmic scale (an indent of many
// spaces must not outweigh the spaces): the width from which a gap is wide; none when they do not
// fall into two groups (the wide ones not twice as wide on average).
std::optional<int> splitOf(std::vector<int> gaps) {
    if (gaps.empty())
        return std::nullopt;
    std::ranges::sort(gaps);
    // Sums of the first i gaps, scaled and as they are.
    std::vector<double> scaled(gaps.size() + 1, 0), plain(gaps.size() + 1, 0);
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        scaled[i + 1] = scaled[i] + std::log1p(double(gaps[i]));
        plain[i + 1] = plain[i] + gaps[i];
    }
    const auto mean = [](const std::vector<double>& sums, std::size_t from, std::size_t to) {
        return (sums[to] - sums[from]) / double(to - from);
    };
    const std::size_t n = gaps.size();
    double best = -1;
    std::size_t at = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (gaps[i] == gaps[i - 1])
            continue;
        const double apart = mean(scaled, i, n) - mean(scaled, 0, i);
        if (const double between = double(i) * double(n - i) * apart * apart; between > best) {
            best = between;
            at = i;
        }
    }
    if (best < 0 || mean(plain, at, n) < 2 * mean(plain, 0, at))
        return std::nullopt;
    return gaps[at];
}

QList<RecognizedWord> wordsWhere(const QList<Glyph>& glyphs, const std::vector<bool>& boundaryBefore) {
    QList<RecognizedWord> out;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        // A word's box is its recogniser's words' where they are whole in it.
        const QRect box = g.wordBox.isNull() ? g.box : g.wordBox;
        if (out.isEmpty() || boundaryBefore[std::size_t(i)] || g.line != out.last().line) {
            out.append({g.text, box, g.confidence, g.line});
        } else {
            RecognizedWord& w = out.last();
            w.text += g.text;
            w.box |= box;
            w.confidence = std::min(w.confidence, g.confidence);
        }
    }
    return out;
}

} // namespace

QList<QList<Glyph>> byWord(const QList<Glyph>& glyphs) {
    QList<QList<Glyph>> out;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        if (out.isEmpty() || glyphs[i].startsWord || glyphs[i].line != glyphs[i - 1].line)
            out.append(QList<Glyph>());
        out.last().append(glyphs[i]);
    }
    return out;
}

QRect boxOf(const QList<Glyph>& glyphs) {
    QRect box;
    for (const Glyph& g : glyphs)
        box |= g.box;
    return box;
}

QList<RecognizedWord> wordsAsRead(const QList<Glyph>& glyphs) {
    std::vector<bool> boundary;
    for (const Glyph& g : glyphs)
        boundary.push_back(g.startsWord);
    return wordsWhere(glyphs, boundary);
}

namespace {

// A line's glyphs as the recogniser grouped them, measured against the line's ink.
class MeasuredLine {
public:
    MeasuredLine(const QList<Glyph>& glyphs, const std::vector<bool>& ink, int inkLeft)
        : m_glyphs(glyphs)
        , m_ink(ink)
        , m_inkLeft(inkLeft) {
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            if (i == 0 || glyphs[i].startsWord || glyphs[i].line != glyphs[i - 1].line)
                starts.append(i);
        starts.append(glyphs.size());
        std::vector<int> heights;
        for (qsizetype w = 0; w + 1 < starts.size(); ++w) {
            QRect box = glyphs[starts[w]].wordBox;
            if (box.isNull())
                for (qsizetype i = starts[w]; i < starts[w + 1]; ++i)
                    box |= glyphs[i].box;
            boxes.append(box);
            heights.push_back(box.height());
        }
        // The height of the line's letters: the median of its words'.
        measure.height = std::max(1, medianOf(heights));
        // Every blank between two inked stretches inside the words (what the recogniser took for
        // no space), and between the words.
        for (const QRect& box : boxes) {
            const auto [first, last] = spanOf(box);
            int run = 0;
            for (int x = first + 1; first >= 0 && x <= last; ++x) {
                if (!ink[std::size_t(x)]) {
                    ++run;
                } else if (run > 0) {
                    measure.inside.push_back(run);
                    run = 0;
                }
            }
        }
        before.assign(std::size_t(boxes.size()), -1);
        for (qsizetype w = 1; w < boxes.size(); ++w)
            if (glyphs[starts[w]].line == glyphs[starts[w - 1]].line)
                before[std::size_t(w)] = blankBetween(spanOf(boxes[w - 1]), spanOf(boxes[w]));
        // How far apart each Hangul syllable stands from the one before it (see pitchBefore).
        pitchBefore.assign(std::size_t(glyphs.size()), -1);
        const auto syllable = [](const Glyph& g) {
            return g.text.size() == 1 && isHangulSyllable(g.text[0]);
        };
        for (qsizetype i = 1; i < glyphs.size(); ++i)
            if (glyphs[i].line == glyphs[i - 1].line && syllable(glyphs[i]) && syllable(glyphs[i - 1]))
                if (const double a = middle(i - 1), b = middle(i); a >= 0 && b > a) {
                    pitchBefore[std::size_t(i)] = b - a;
                    measure.pitches.push_back(b - a);
                }
    }

    // The first and last inked column in a box, as offsets into the ink.
    [[nodiscard]] std::pair<int, int> spanOf(const QRect& box) const {
        return inkedSpan(m_ink, box.left() - m_inkLeft, box.right() - m_inkLeft);
    }

    // The blank columns between two spans; none (-1) where one has no ink.
    [[nodiscard]] int blankBetween(std::pair<int, int> a, std::pair<int, int> b) const {
        if (a.second < 0 || b.first < 0)
            return -1;
        int gap = 0;
        for (int x = a.second + 1; x < b.first; ++x)
            gap += !m_ink[std::size_t(x)];
        return gap;
    }

    QList<qsizetype> starts; // the glyphs the recogniser's words begin at, and the end
    QList<QRect> boxes;      // of the recogniser's words
    std::vector<int> before; // the blank before each recogniser's word
    // Where a Hangul syllable follows another: how far apart their middles stand. Every syllable
    // of a Korean font takes the same advance, so within a word they stand an advance apart and
    // across a space a space further, while the blank between them changes with their shapes ("니"
    // and "다" stand wider apart than "합" and "니"; in a terminal every syllable leaves a wide blank
    // in its two cells).
    std::vector<double> pitchBefore;
    LineMeasure measure;

private:
    // The middle of a glyph's ink: a syllable read as a word of its own has a good box, one inside a
    // longer word the rougher box of its glyph.
    [[nodiscard]] double middle(qsizetype i) const {
        const bool alone = starts.contains(i) && starts.contains(i + 1);
        const QRect box = alone && !m_glyphs[i].wordBox.isNull() ? m_glyphs[i].wordBox : m_glyphs[i].box;
        const auto [first, last] = spanOf(box);
        return first < 0 ? -1.0 : (first + last) / 2.0;
    }

    const QList<Glyph>& m_glyphs;
    const std::vector<bool>& m_ink;
    int m_inkLeft;
};

QList<RecognizedWord> spaced(const MeasuredLine& line, const QList<Glyph>& glyphs, const LineMeasure& alike) {
    const QList<qsizetype>& starts = line.starts;
    const int lineHeight = line.measure.height;
    // A line of a few words shows too little of its own: the lines of its size on the page show
    // how this font sets its words.
    std::vector<int> inside = alike.height > 0 ? alike.inside : line.measure.inside;
    std::vector<double> pitches = alike.height > 0 ? alike.pitches : line.measure.pitches;

    // Within a word the blank between glyphs is their side bearings (in a terminal, the rest of the
    // two cells a syllable takes); a space adds a fifth of an em or more to it. What the recogniser
    // read as one word shows how wide that is. With too few such blanks, the line's gaps are split
    // in two groups where they part. Either way the split is never under a sixth of the line's
    // height, and a gap of almost half its height is a space whatever the rest.
    const int floor = std::max(2, (lineHeight * 17 + 99) / 100);
    int split = floor;
    if (inside.size() >= 4) {
        // Wider than nearly all of them.
        std::ranges::sort(inside);
        split = inside[inside.size() * 9 / 10] + 1;
    } else {
        // Gaps of more than half an em (an indent, a column of line numbers) count as half an em,
        // so that one of them does not draw the split above every space.
        std::vector<int> gaps = line.measure.inside;
        for (const int gap : line.before)
            if (gap >= 0)
                gaps.push_back(gap);
        for (int& gap : gaps)
            gap = std::min(gap, lineHeight * 6 / 10);
        split = splitOf(gaps).value_or(gaps.empty() ? floor : std::ranges::max(gaps) + 1);
    }
    const int spaced = std::clamp(split, floor, std::max(floor, lineHeight * 45 / 100));
    // The advance is what most pairs of syllables show (a word is about three syllables, so most
    // pairs stand inside one); a space is a quarter of an em or more, so more than an eighth beyond
    // the advance is one. Measured on "bench_ocr": between these and the blanks alone the
    // Korean words whole went from 88 to 90 %.
    double spacedPitch = 0;
    if (pitches.size() >= 4) {
        std::ranges::sort(pitches);
        spacedPitch = pitches[pitches.size() * 3 / 10] * 1.12 + 0.5;
    }

    std::vector<bool> boundary(std::size_t(glyphs.size()), false);
    for (qsizetype w = 0; w + 1 < starts.size(); ++w) {
        const qsizetype first = starts[w];
        if (w == 0 || glyphs[first].line != glyphs[starts[w - 1]].line) {
            boundary[std::size_t(first)] = true;
        } else {
            // A space the recogniser read next to Hangul stands only where the ink has one: between
            // two syllables where they stand a space apart and the blank is no narrower than a
            // space can be, or where the blank is wider than any inside a word.
            const Glyph& a = glyphs[first - 1];
            const Glyph& b = glyphs[first];
            const bool hangul = (!a.text.isEmpty() && isHangul(a.text.back())) ||
                                (!b.text.isEmpty() && isHangul(b.text.front()));
            const int gap = line.before[std::size_t(w)];
            const double pitch = line.pitchBefore[std::size_t(first)];
            if (spacedPitch > 0 && pitch > 0 && gap >= 0)
                boundary[std::size_t(first)] = pitch >= spacedPitch ? gap >= floor : gap > spaced;
            else
                boundary[std::size_t(first)] = !hangul || gap < 0 || gap >= spaced;
        }
        // And within a word, where Hangul meets Latin, a space it did not read stands where the
        // ink has one ("명령은xz" in a terminal, where Hangul takes two cells).
        for (qsizetype i = first + 1; i < starts[w + 1]; ++i) {
            const Glyph& a = glyphs[i - 1];
            const Glyph& b = glyphs[i];
            if (a.text.isEmpty() || b.text.isEmpty() || isHangul(a.text.back()) == isHangul(b.text.front()) ||
                !a.text.back().isLetterOrNumber() || !b.text.front().isLetterOrNumber())
                continue;
            // (The recogniser's own word holds this gap: it cannot tell the width of no space.)
            const int gap = line.blankBetween(line.spanOf(a.box), line.spanOf(b.box));
            boundary[std::size_t(i)] = gap >= std::max(floor, lineHeight / 3);
        }
    }
    return wordsWhere(glyphs, boundary);
}

// Whether a line's glyphs can be measured against its ink at all.
bool measurable(const QList<Glyph>& glyphs, const std::vector<bool>& ink) {
    return glyphs.size() >= 2 && !ink.empty();
}

} // namespace

QList<RecognizedWord> words(const QList<Glyph>& glyphs, const std::vector<bool>& ink, int inkLeft,
                            const LineMeasure& alike) {
    if (!measurable(glyphs, ink))
        return wordsAsRead(glyphs);
    return spaced(MeasuredLine(glyphs, ink, inkLeft), glyphs, alike);
}

QList<QList<RecognizedWord>> pageWords(const QList<InkedLine>& lines) {
    std::vector<std::optional<MeasuredLine>> measured;
    measured.reserve(std::size_t(lines.size()));
    for (const InkedLine& line : lines)
        measured.push_back(
            measurable(line.glyphs, line.ink)
                ? std::optional<MeasuredLine>(std::in_place, line.glyphs, line.ink, line.inkLeft)
                : std::nullopt);
    QList<QList<RecognizedWord>> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<MeasuredLine>& line = measured[std::size_t(i)];
        if (!line) {
            out.append(wordsAsRead(lines[i].glyphs));
            continue;
        }
        // What the lines of about this size show together: most of a page is set in a few sizes.
        const int height = line->measure.height;
        LineMeasure alike{height, {}, {}};
        for (const std::optional<MeasuredLine>& other : measured)
            if (other && std::abs(other->measure.height - height) * 5 <= height) {
                alike.inside.insert(alike.inside.end(), other->measure.inside.begin(),
                                    other->measure.inside.end());
                alike.pitches.insert(alike.pitches.end(), other->measure.pitches.begin(),
                                     other->measure.pitches.end());
            }
        out.append(spaced(*line, lines[i].glyphs, alike));
    }
    return out;
}

} // namespace glintfold::WordSpacing
