#include "TextLineFinder.h"

#include "Median.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace glintfold {

namespace {

// The greys of the ring two pixels wide just outside a box.
std::vector<std::uint8_t> ringAround(const QImage& grey, const QRect& box) {
    const QRect ring = box.adjusted(-2, -2, 2, 2).intersected(grey.rect());
    std::vector<std::uint8_t> around;
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        const std::uint8_t* row = grey.constScanLine(y);
        const bool outside = y < box.top() || y > box.bottom();
        for (int x = ring.left(); x <= ring.right(); ++x)
            if (outside || x < box.left() || x > box.right())
                around.push_back(row[x]);
    }
    return around;
}

// A connected piece of ink: a letter, a part of a Hangul syllable, a frame.
struct Piece {
    int left, top, right, bottom; // inclusive
    int label = 0;
    [[nodiscard]] int width() const { return right - left + 1; }
    [[nodiscard]] int height() const { return bottom - top + 1; }
};

// One row's stretch of ink, with the piece it belongs to.
struct InkRun {
    int y, left, right, label;
};

struct Ink {
    std::vector<Piece> pieces;
    std::vector<InkRun> runs; // by label of their piece
};

// The pieces of ink of a grey picture: 8-connected runs of pixels whose 3 × 3 neighbourhood spans at
// least `contrast` grey levels. Built row by row, so that no mask of the whole picture is kept (a
// 1920 × 16000 capture is read too).
Ink inkPieces(const QImage& grey, int contrast) {
    const int w = grey.width(), h = grey.height();
    // The largest and smallest grey of each pixel's row neighbours, for three rows at a time.
    std::vector<std::uint8_t> rowMax(std::size_t(w) * 3), rowMin(std::size_t(w) * 3);
    const auto fillRow = [&](int y, int slot) {
        const std::uint8_t* g = grey.constScanLine(y);
        std::uint8_t* mx = rowMax.data() + std::size_t(slot) * w;
        std::uint8_t* mn = rowMin.data() + std::size_t(slot) * w;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t a = g[std::max(0, x - 1)], b = g[x], c = g[std::min(w - 1, x + 1)];
            mx[x] = std::max({a, b, c});
            mn[x] = std::min({a, b, c});
        }
    };

    struct Run {
        int left, right, label;
    };
    std::vector<int> parent;
    std::vector<Piece> pieces; // by label; only a root's is whole
    const auto root = [&](int label) {
        while (parent[label] != label) {
            parent[label] = parent[parent[label]];
            label = parent[label];
        }
        return label;
    };
    const auto join = [&](int a, int b) {
        a = root(a);
        b = root(b);
        if (a == b)
            return a;
        if (a > b)
            std::swap(a, b);
        parent[b] = a;
        Piece& p = pieces[a];
        const Piece& q = pieces[b];
        p = {std::min(p.left, q.left), std::min(p.top, q.top), std::max(p.right, q.right),
             std::max(p.bottom, q.bottom)};
        return a;
    };

    std::vector<Run> previous, current;
    std::vector<InkRun> runs;
    std::vector<std::uint8_t> edge(w);
    for (int y = 0; y < h; ++y) {
        if (y == 0) {
            fillRow(0, 0);
            fillRow(0, 1);
            fillRow(std::min(1, h - 1), 2);
        } else {
            // Slide the three rows down by one.
            std::copy_n(rowMax.begin() + w, 2 * w, rowMax.begin());
            std::copy_n(rowMin.begin() + w, 2 * w, rowMin.begin());
            fillRow(std::min(y + 1, h - 1), 2);
        }
        for (int x = 0; x < w; ++x) {
            const int mx = std::max({rowMax[x], rowMax[w + x], rowMax[2 * w + x]});
            const int mn = std::min({rowMin[x], rowMin[w + x], rowMin[2 * w + x]});
            edge[x] = mx - mn >= contrast;
        }
        current.clear();
        std::size_t p = 0;
        for (int x = 0; x < w;) {
            if (!edge[x]) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < w && edge[x])
                ++x;
            const int right = x - 1;
            int label = -1;
            // Runs of the row above that touch this one, diagonally too.
            while (p < previous.size() && previous[p].right < left - 1)
                ++p;
            for (std::size_t q = p; q < previous.size() && previous[q].left <= right + 1; ++q)
                label = label < 0 ? root(previous[q].label) : join(label, previous[q].label);
            if (label < 0) {
                label = int(pieces.size());
                parent.push_back(label);
                pieces.push_back({left, y, right, y});
            } else {
                Piece& piece = pieces[label];
                piece = {std::min(piece.left, left), piece.top, std::max(piece.right, right), y};
            }
            current.push_back({left, right, label});
            runs.push_back({y, left, right, label});
        }
        std::swap(previous, current);
    }
    Ink ink;
    for (int label = 0; label < int(pieces.size()); ++label)
        if (root(label) == label) {
            ink.pieces.push_back(pieces[label]);
            ink.pieces.back().label = label;
        }
    for (InkRun& run : runs)
        run.label = root(run.label);
    ink.runs = std::move(runs);
    return ink;
}

// What no letter is: a rule (a thin long stroke), something taller than any line, and a frame or a
// highlight's edge, which holds other ink inside it and none of its own.
//
// Two kinds of ink hold other ink and are letters all the same. Syllables whose strokes touch hold
// a piece of another syllable inside their box, but their strokes cross it. And since ink is where
// the grey changes, a thick stroke (large or bold text) is its two edges: the outer edge of an "O"
// or a "ㅁ" holds its inner edge, with the letter's own colour between them, where a frame has the
// background's.
std::vector<Piece> letterLike(Ink ink, const QImage& grey) {
    std::vector<Piece>& pieces = ink.pieces;
    std::erase_if(pieces, [](const Piece& p) {
        const bool rule = (p.height() <= 4 && p.width() >= 40) || (p.width() <= 4 && p.height() >= 40);
        return rule || p.height() > TextLineFinder::tallestLine;
    });
    // The pieces' centres by cells, to find what lies inside a piece without comparing all pairs.
    constexpr int cell = 32;
    int columns = 1, rows = 1;
    for (const Piece& p : pieces) {
        columns = std::max(columns, p.right / cell + 1);
        rows = std::max(rows, p.bottom / cell + 1);
    }
    std::vector<std::vector<int>> cells(std::size_t(columns) * rows);
    const auto centre = [](const Piece& p) {
        return std::pair{(p.left + p.right) / 2, (p.top + p.bottom) / 2};
    };
    for (int i = 0; i < int(pieces.size()); ++i) {
        const auto [cx, cy] = centre(pieces[i]);
        cells[std::size_t(cy / cell) * columns + cx / cell].push_back(i);
    }
    const auto greyAt = [&](int x, int y) {
        return int(
            grey.constScanLine(std::clamp(y, 0, grey.height() - 1))[std::clamp(x, 0, grey.width() - 1)]);
    };
    // Whether what lies between a piece's box and one piece it holds has the grey found just
    // outside the box, on at least three of the four sides.
    const auto backgroundBetween = [&](const Piece& f, const Piece& q) {
        const int cx = (q.left + q.right) / 2, cy = (q.top + q.bottom) / 2;
        const std::array<std::array<int, 4>, 4> samples{{
            {(f.left + q.left) / 2, cy, f.left - 2, cy},
            {(f.right + q.right) / 2, cy, f.right + 2, cy},
            {cx, (f.top + q.top) / 2, cx, f.top - 2},
            {cx, (f.bottom + q.bottom) / 2, cx, f.bottom + 2},
        }};
        int same = 0;
        for (const auto& [ix, iy, ox, oy] : samples)
            same += std::abs(greyAt(ix, iy) - greyAt(ox, oy)) < TextLineFinder::edgeContrast;
        return same >= 3;
    };
    // Pieces that hold several others, or one with the background around it: by label, the inner
    // part of their box and how much of their own ink lies there.
    struct Holder {
        QRect interior;
        long long ownInk = 0;
    };
    std::unordered_map<int, Holder> holders;
    for (int i = 0; i < int(pieces.size()); ++i) {
        const Piece& f = pieces[i];
        if (f.width() < 12 || f.height() < 12)
            continue;
        int held = 0, first = -1;
        for (int cy = f.top / cell; cy <= f.bottom / cell && held < 2; ++cy)
            for (int cx = f.left / cell; cx <= f.right / cell && held < 2; ++cx)
                for (const int j : cells[std::size_t(cy) * columns + cx]) {
                    const Piece& q = pieces[j];
                    if (j != i && q.left > f.left && q.right < f.right && q.top > f.top &&
                        q.bottom < f.bottom) {
                        if (++held == 1)
                            first = j;
                        if (held == 2)
                            break;
                    }
                }
        if (held == 0 || (held == 1 && !backgroundBetween(f, pieces[first])))
            continue;
        const int dx = std::max(2, f.width() / 5), dy = std::max(2, f.height() / 5);
        holders[f.label] = {QRect(QPoint(f.left + dx, f.top + dy), QPoint(f.right - dx, f.bottom - dy)), 0};
    }
    for (const InkRun& run : ink.runs)
        if (const auto it = holders.find(run.label); it != holders.end()) {
            const QRect& inner = it->second.interior;
            if (run.y >= inner.top() && run.y <= inner.bottom())
                it->second.ownInk +=
                    std::max(0, std::min(run.right, inner.right()) - std::max(run.left, inner.left()) + 1);
        }
    std::vector<Piece> out;
    for (const Piece& p : pieces) {
        const auto it = holders.find(p.label);
        const bool frame =
            it != holders.end() && !it->second.interior.isEmpty() &&
            it->second.ownInk * 10 < qint64(it->second.interior.width()) * it->second.interior.height();
        if (!frame)
            out.push_back(p);
    }
    return out;
}

class Segmenter {
public:
    Segmenter(const std::vector<Piece>& pieces, const QImage& grey)
        : m_pieces(pieces)
        , m_grey(grey) {}

    QList<TextLine> lines(std::vector<int> all) {
        rows(std::move(all));
        return m_lines;
    }

private:
    // Splits at every blank row across the pieces; each band is then split at wide gaps.
    void rows(std::vector<int> ids) {
        std::ranges::sort(ids, [&](int a, int b) { return m_pieces[a].top < m_pieces[b].top; });
        std::vector<std::vector<int>> bands;
        int bottom = -1;
        for (const int id : ids) {
            const Piece& piece = m_pieces[id];
            if (bands.empty() || piece.top > bottom) {
                bands.emplace_back();
                bottom = piece.bottom;
            } else {
                bottom = std::max(bottom, piece.bottom);
            }
            bands.back().push_back(id);
        }
        for (std::vector<int>& band : bands)
            columns(std::move(band));
    }

    // A band split where a gap across it is wider than its text could leave between two words;
    // each part is its own block and is split into rows again. A band that splits no further is a
    // line.
    void columns(std::vector<int> ids) {
        const int height = lineHeight(ids);
        const int wideGap = std::max(8, height * 22 / 10);
        std::ranges::sort(ids, [&](int a, int b) { return m_pieces[a].left < m_pieces[b].left; });
        std::vector<std::vector<int>> parts(1);
        int right = m_pieces[ids.front()].right;
        for (const int id : ids) {
            if (!parts.back().empty() && m_pieces[id].left - right - 1 >= wideGap)
                parts.emplace_back();
            parts.back().push_back(id);
            right = std::max(right, m_pieces[id].right);
        }
        if (parts.size() == 1) {
            emit(parts.front(), height);
            return;
        }
        for (std::vector<int>& part : parts) {
            ++m_block;
            rows(std::move(part));
        }
    }

    // The height of one line of the band's text: most pieces are letters or whole syllables, which
    // fill most of a line (the gradient adds a pixel around each).
    int lineHeight(const std::vector<int>& ids) const {
        std::vector<int> heights;
        heights.reserve(ids.size());
        for (const int id : ids)
            heights.push_back(m_pieces[id].height());
        return std::max(1, medianOf(std::move(heights)) * 3 / 2);
    }

    QRect boxOf(const std::vector<int>& ids) const {
        QRect box;
        for (const int id : ids) {
            const Piece& p = m_pieces[id];
            box |= QRect(QPoint(p.left, p.top), QPoint(p.right, p.bottom));
        }
        return box;
    }

    void emit(const std::vector<int>& ids, int height) {
        const QRect box = boxOf(ids);
        // Specks: a dot, a lone frame corner.
        if (box.height() < 5 || box.width() < 3)
            return;
        const Look look = lookOf(box);
        // Text on two backgrounds (two buttons side by side, a label beside a filled field) is two
        // lines, each on its own: cut at the widest gap where that leaves both on flatter ground.
        if (look.flatness < 0.75 && ids.size() >= 2) {
            std::vector<int> sorted = ids;
            std::ranges::sort(sorted, [&](int a, int b) { return m_pieces[a].left < m_pieces[b].left; });
            std::size_t cut = 0;
            int widest = 0, right = m_pieces[sorted.front()].right;
            for (std::size_t i = 1; i < sorted.size(); ++i) {
                if (const int gap = m_pieces[sorted[i]].left - right - 1; gap > widest) {
                    widest = gap;
                    cut = i;
                }
                right = std::max(right, m_pieces[sorted[i]].right);
            }
            if (cut > 0 && widest * 2 >= height) {
                const std::vector<int> before(sorted.begin(), sorted.begin() + std::ptrdiff_t(cut)),
                    after(sorted.begin() + std::ptrdiff_t(cut), sorted.end());
                if (std::min(lookOf(boxOf(before)).flatness, lookOf(boxOf(after)).flatness) >=
                    look.flatness + 0.1f) {
                    emit(before, height);
                    emit(after, height);
                    return;
                }
            }
        }
        // Lines that touch (a descender reaching the next line's ascender, as in a terminal with
        // little leading) make one piece of ink: cut where a row holds next to no ink.
        const QList<QRect> strips = box.height() >= 12 ? rowsOf(box, look.background) : QList<QRect>{box};
        std::vector<int> heights;
        for (const QRect& strip : strips)
            heights.push_back(strip.height());
        const int typical = std::min(height, medianOf(std::move(heights)));
        for (const QRect& strip : strips)
            m_lines.append({strip, look.lightOnDark, m_block, strip.height() > typical * 18 / 10,
                            look.flatness, look.background});
    }

    // The box cut at the rows between its lines: in each stretch of rows with a tenth of a full
    // row's ink or less, the least inked; no strip under half as high as most of them.
    QList<QRect> rowsOf(const QRect& box, int background) const {
        std::vector<int> ink(std::size_t(box.height()), 0);
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const std::uint8_t* row = m_grey.constScanLine(y);
            for (int x = box.left(); x <= box.right(); ++x)
                ink[std::size_t(y - box.top())] +=
                    std::abs(row[x] - background) >= TextLineFinder::edgeContrast;
        }
        std::vector<int> sorted = ink;
        std::ranges::sort(sorted);
        const int low = std::max(1, sorted[sorted.size() * 8 / 10] / 10);
        std::vector<int> cuts; // rows, from the box's top, that belong to no strip
        for (int y = 0; y < int(ink.size());) {
            if (ink[std::size_t(y)] > low) {
                ++y;
                continue;
            }
            int end = y, least = y;
            while (end < int(ink.size()) && ink[std::size_t(end)] <= low) {
                if (ink[std::size_t(end)] < ink[std::size_t(least)])
                    least = end;
                ++end;
            }
            if (y > 0 && end < int(ink.size()))
                cuts.push_back(least);
            y = end;
        }
        const auto stripsOf = [&](const std::vector<int>& at) {
            QList<QRect> strips;
            int top = 0;
            for (const int cut : at) {
                strips.append(QRect(box.left(), box.top() + top, box.width(), cut - top));
                top = cut + 1;
            }
            strips.append(QRect(box.left(), box.top() + top, box.width(), int(ink.size()) - top));
            return strips;
        };
        // A strip too low to be a line is no line: its cut, on the side of its lower neighbour,
        // goes.
        while (!cuts.empty()) {
            const QList<QRect> strips = stripsOf(cuts);
            std::vector<int> heights;
            for (const QRect& strip : strips)
                heights.push_back(strip.height());
            const int shortest = std::max(5, medianOf(std::move(heights)) / 2);
            qsizetype lowest = -1;
            for (qsizetype i = 0; i < strips.size(); ++i)
                if (strips[i].height() < shortest &&
                    (lowest < 0 || strips[i].height() < strips[lowest].height()))
                    lowest = i;
            if (lowest < 0)
                return strips;
            const bool above = lowest > 0 && (lowest == strips.size() - 1 ||
                                              strips[lowest - 1].height() <= strips[lowest + 1].height());
            cuts.erase(cuts.begin() + (above ? lowest - 1 : lowest));
        }
        return {box};
    }

    struct Look {
        bool lightOnDark = false;
        float flatness = 0;
        int background = 255;
    };

    // The grey around the line (the median of a ring just outside it), how much of that ring has
    // it, and whether the letters are lighter.
    Look lookOf(const QRect& box) const {
        const std::vector<std::uint8_t> around = ringAround(m_grey, box);
        if (around.empty())
            return {};
        const int background = medianOf(around);
        const auto flat =
            std::ranges::count_if(around, [&](std::uint8_t v) { return std::abs(v - background) <= 12; });
        // The ink: pixels inside that differ clearly from the background.
        long long lighter = 0, darker = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const std::uint8_t* row = m_grey.constScanLine(y);
            for (int x = box.left(); x <= box.right(); ++x) {
                const int d = row[x] - background;
                if (d >= TextLineFinder::edgeContrast)
                    lighter += d;
                else if (-d >= TextLineFinder::edgeContrast)
                    darker -= d;
            }
        }
        return {lighter > darker, float(flat) / float(around.size()), background};
    }

    const std::vector<Piece>& m_pieces;
    const QImage& m_grey;
    QList<TextLine> m_lines;
    int m_block = 0;
};

} // namespace

QList<TextLine> TextLineFinder::find(const QImage& image) {
    if (image.isNull())
        return {};
    const QImage grey = image.format() == QImage::Format_Grayscale8
                            ? image
                            : image.convertToFormat(QImage::Format_Grayscale8);
    const std::vector<Piece> pieces = letterLike(inkPieces(grey, edgeContrast), grey);
    if (pieces.empty())
        return {};
    std::vector<int> all(pieces.size());
    std::iota(all.begin(), all.end(), 0);
    return Segmenter(pieces, grey).lines(std::move(all));
}

} // namespace glintfold
