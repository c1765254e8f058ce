#include "PDFTextLayer.h"

#include "Median.h"
#include "PDFSyntax.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace glintfold {

namespace {

// Two-byte codes; code 0 is the font's .notdef.
constexpr qsizetype maxCodes = 0xFFFE;

bool drawable(char32_t c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
}

void appendHex(std::string& out, unsigned value, int digits) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 0xF];
}

// A character as the UTF-16BE hex a CMap wants: one code unit, or a surrogate pair.
std::string utf16Hex(char32_t c) {
    std::string out;
    if (c > 0xFFFF) {
        c -= 0x10000;
        appendHex(out, 0xD800 + (c >> 10), 4);
        appendHex(out, 0xDC00 + (c & 0x3FF), 4);
    } else {
        appendHex(out, c, 4);
    }
    return out;
}

// Big-endian table data.
class Bytes {
public:
    Bytes& u16(unsigned v) {
        m_data.append(char(v >> 8)).append(char(v));
        return *this;
    }
    Bytes& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    Bytes& zeros(int n) {
        m_data.append(QByteArray(n, '\0'));
        return *this;
    }
    Bytes& raw(const QByteArray& b) {
        m_data.append(b);
        return *this;
    }
    [[nodiscard]] const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

std::uint32_t checksum(const QByteArray& table) {
    QByteArray padded = table;
    padded.append(QByteArray((4 - padded.size() % 4) % 4, '\0'));
    std::uint32_t sum = 0;
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += qFromBigEndian<std::uint32_t>(padded.constData() + i);
    return sum;
}

} // namespace

PDFTextLayer::PDFTextLayer(const QList<const RecognizedPage*>& pages) {
    for (const RecognizedPage* page : pages)
        for (const RecognizedWord& word : page->words)
            for (const char32_t c : word.text.toUcs4())
                if (drawable(c) && !m_codes.contains(c) && m_characters.size() < maxCodes) {
                    m_characters.append(c);
                    m_codes.insert(c, int(m_characters.size()));
                }
}

std::string PDFTextLayer::encode(const QString& text) const {
    std::string hex;
    for (const char32_t c : text.toUcs4())
        if (const int code = m_codes.value(c); code > 0)
            appendHex(hex, unsigned(code), 4);
    return hex;
}

QList<RecognizedWord> PDFTextLayer::laidOut(const QList<RecognizedWord>& recognised) {
    QList<RecognizedWord> out;
    for (const RecognizedWord& w : recognised)
        if (!w.box.isEmpty())
            out.append(w);
    const QList<std::pair<qsizetype, qsizetype>> runs = lineRuns(out);

    // A line's extent is the median of its words' tops and bottoms: the recogniser sometimes gives
    // one syllable a box two lines high, or one pixel high.
    QList<QRect> lines;
    for (const auto& [first, end] : runs) {
        std::vector<int> tops, bottoms;
        for (qsizetype i = first; i < end; ++i) {
            tops.push_back(out[i].box.top());
            bottoms.push_back(out[i].box.bottom());
        }
        const int top = medianOf(tops), bottom = std::max(top, medianOf(bottoms));
        lines.append(QRect(QPoint(out[first].box.left(), top), QPoint(out[end - 1].box.right(), bottom)));
    }

    // Lines set one under another in about one size are given exactly one: readers (poppler's among
    // them) keep lines whose sizes differ by more than a twentieth in blocks of their own and put
    // those in an order of their own, so a paragraph whose lines hold more or fewer descenders would
    // come out shuffled. Each keeps its middle.
    for (qsizetype first = 0; first < lines.size();) {
        qsizetype end = first + 1;
        while (end < lines.size()) {
            const QRect &above = lines[end - 1], &below = lines[end];
            const int taller = std::max(above.height(), below.height());
            const bool under = below.top() > above.top() && below.top() - above.bottom() <= taller;
            if (!under || std::min(above.height(), below.height()) * 4 < taller * 3)
                break;
            ++end;
        }
        std::vector<int> heights;
        for (qsizetype i = first; i < end; ++i)
            heights.push_back(lines[i].height());
        const int height = medianOf(heights);
        for (qsizetype i = first; i < end; ++i) {
            const int middle2 = lines[i].top() + lines[i].bottom(); // twice the middle
            lines[i].setTop((middle2 - height + 1) / 2);
            lines[i].setHeight(height);
        }
        first = end;
    }

    for (qsizetype l = 0; l < runs.size(); ++l) {
        const auto [first, end] = runs[l];
        // The same readers start a new column at a blank wider than about a third of the size, so
        // the wide blanks of a terminal or of justified text would cut its lines into columns: a
        // word reaches across a wide blank to a fifth of the size before the next.
        const int blank = std::max(1, lines[l].height() / 5);
        for (qsizetype i = first; i < end; ++i) {
            QRect& box = out[i].box;
            int right = box.right();
            if (i + 1 < end && out[i + 1].box.left() - right - 1 > blank)
                right = out[i + 1].box.left() - blank - 1;
            box = QRect(QPoint(box.left(), lines[l].top()), QPoint(right, lines[l].bottom()));
        }
    }
    return out;
}

std::string PDFTextLayer::content(const RecognizedPage& page, const QRectF& imageRect,
                                  const char* fontName) const {
    if (page.words.isEmpty() || page.size.isEmpty())
        return {};
    const double sx = imageRect.width() / page.size.width(), sy = imageRect.height() / page.size.height();
    std::string out = "BT 3 Tr /";
    out += fontName;
    out += " 1 Tf\n";
    bool any = false;
    for (const RecognizedWord& word : laidOut(page.words)) {
        const std::string codes = encode(word.text);
        const std::size_t glyphs = codes.size() / 4;
        if (glyphs == 0)
            continue;
        // Font size 1 in a text matrix that stretches the word's glyphs across its box and makes
        // one em its line's height, the baseline as far above the line's bottom as the font's
        // descent: readers see the words of a line on one baseline, in one size.
        const QRect& box = word.box;
        const double width = box.width() * sx, height = box.height() * sy;
        const double left = imageRect.x() + box.x() * sx;
        const double bottom = imageRect.y() + imageRect.height() - (box.y() + box.height()) * sy;
        const double baseline = bottom + height * -descent / unitsPerEm;
        const double scale = width / (double(glyphs) * glyphWidth / unitsPerEm);
        out += pdfNumber(scale) + " 0 0 " + pdfNumber(height) + " " + pdfNumber(left) + " " +
               pdfNumber(baseline) + " Tm <" + codes + "> Tj\n";
        any = true;
    }
    out += "ET\n";
    return any ? out : std::string();
}

std::string PDFTextLayer::toUnicode() const {
    std::string out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // At most 100 entries to a block.
    for (qsizetype first = 0; first < m_characters.size(); first += 100) {
        const qsizetype count = std::min<qsizetype>(100, m_characters.size() - first);
        out += std::to_string(count) + " beginbfchar\n";
        for (qsizetype i = first; i < first + count; ++i) {
            out += '<';
            appendHex(out, unsigned(i + 1), 4);
            out += "> <" + utf16Hex(m_characters[i]) + ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

std::string PDFTextLayer::cidToGlyphMap() const {
    std::string map(std::size_t(m_characters.size() + 1) * 2, '\0');
    for (std::size_t i = 2; i < map.size(); i += 2)
        map[i + 1] = 1;
    return map;
}

QByteArray PDFTextLayer::invisibleFont() {
    constexpr int glyphs = 2;
    std::map<std::string, QByteArray> tables; // ordered by tag, as the table directory must be

    // The tables read as the font format lays them out, field by field.
    // clang-format off
    tables["head"] = Bytes()
                         .u32(0x00010000) // version
                         .u32(0x00010000) // font revision
                         .u32(0)          // checksum adjustment, set below
                         .u32(0x5F0F3CF5) // magic
                         .u16(0x000B)     // baseline at 0, integer scaling, left side bearing at 0
                         .u16(unitsPerEm)
                         .zeros(16)                               // created, modified
                         .u16(0).u16(std::uint16_t(descent)).u16(glyphWidth).u16(ascent) // bounding box
                         .u16(0)                                  // style
                         .u16(8)                                  // smallest readable size
                         .u16(2)                                  // direction hint
                         .u16(0)                                  // short offsets in loca
                         .u16(0)
                         .data();
    tables["hhea"] = Bytes()
                         .u32(0x00010000)
                         .u16(ascent)
                         .u16(std::uint16_t(descent))
                         .u16(0)          // line gap
                         .u16(glyphWidth) // widest advance
                         .u16(0).u16(0).u16(0) // bearings and extent: nothing is drawn
                         .u16(1).u16(0).u16(0) // upright caret
                         .zeros(8)
                         .u16(0)      // metric data format
                         .u16(glyphs) // advances listed
                         .data();
    tables["maxp"] = Bytes().u32(0x00010000).u16(glyphs).zeros(8).u16(2).zeros(16).data();
    Bytes metrics;
    for (int i = 0; i < glyphs; ++i)
        metrics.u16(glyphWidth).u16(0);
    tables["hmtx"] = metrics.data();
    // Empty glyphs: every offset 0. The glyph table holds one unused word, since some readers refuse
    // a table of no bytes.
    tables["loca"] = Bytes().zeros(2 * (glyphs + 1)).data();
    tables["glyf"] = Bytes().zeros(4).data();
    // A Windows Unicode map with only the closing segment: the codes reach glyphs through the
    // PDF's CIDToGIDMap, never through this table.
    tables["cmap"] = Bytes()
                         .u16(0).u16(1)
                         .u16(3).u16(1).u32(12)
                         .u16(4).u16(24).u16(0) // format 4, length, language
                         .u16(2).u16(2).u16(0).u16(0)
                         .u16(0xFFFF).u16(0).u16(0xFFFF).u16(1).u16(0)
                         .data();
    const QByteArray psName("GlintfoldInvisible");
    QByteArray utf16;
    for (const char c : psName)
        utf16.append('\0').append(c);
    tables["name"] = Bytes()
                         .u16(0).u16(1).u16(6 + 12)
                         .u16(3).u16(1).u16(0x409).u16(6).u16(std::uint16_t(utf16.size())).u16(0)
                         .raw(utf16)
                         .data();
    tables["post"] = Bytes().u32(0x00030000).zeros(28).data();

    // clang-format on

    const int count = int(tables.size());
    int power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    Bytes directory;
    directory.u32(0x00010000).u16(count).u16(power * 16).u16(log2).u16(count * 16 - power * 16);
    std::uint32_t offset = 12 + 16 * count;
    QByteArray body;
    qsizetype headOffset = 0;
    for (const auto& [tag, data] : tables) {
        directory.raw(QByteArray::fromStdString(tag))
            .u32(checksum(data))
            .u32(offset)
            .u32(std::uint32_t(data.size()));
        if (tag == "head")
            headOffset = offset;
        QByteArray padded = data;
        padded.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
        body.append(padded);
        offset += std::uint32_t(padded.size());
    }
    QByteArray font = directory.data() + body;
    const std::uint32_t adjustment = 0xB1B0AFBA - checksum(font);
    qToBigEndian(adjustment, font.data() + headOffset + 8);
    return font;
}

} // namespace glintfold
