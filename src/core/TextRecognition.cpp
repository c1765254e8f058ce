#include "TextRecognition.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

constexpr int cacheVersion = 2;
// Larger than any screen: an entry that claims more is not one of ours.
constexpr int maxSide = 1 << 15;
constexpr qsizetype maxWords = 200'000;
constexpr qsizetype maxWordLength = 1'000;

// Precomposed Hangul syllables: (initial × 21 + vowel) × 28 + final, from U+AC00.
constexpr char16_t firstSyllable = 0xAC00, lastSyllable = 0xD7A3;
constexpr int finalCount = 28;
constexpr int finalM = 16, finalB = 17, finalNg = 21;

int finalOf(QChar c) {
    return (c.unicode() - firstSyllable) % finalCount;
}

QChar withFinal(QChar c, int final) {
    return QChar(char16_t(c.unicode() - finalOf(c) + final));
}

} // namespace

bool isHangulSyllable(QChar c) {
    return c.unicode() >= firstSyllable && c.unicode() <= lastSyllable;
}

bool isHangul(QChar c) {
    const char16_t u = c.unicode();
    return isHangulSyllable(c) || (u >= 0x1100 && u <= 0x11FF) || (u >= 0x3130 && u <= 0x318F);
}

QString missingModelsHint() {
    if (!recognizerBuilt)
        return u"이 Glintfold는 글자 인식(Tesseract) 없이 빌드되었습니다."_s;
    return u"tesseract-ocr-script-hang과 tesseract-ocr-eng 패키지를 설치해 주세요."_s;
}

QString textRecognitionUnavailable() {
    if (!recognizerBuilt)
        return u"이 Glintfold는 글자 인식(Tesseract) 없이 빌드되어 캡처의 글자를 읽을 수 없습니다."_s;
    return u"글자 인식 데이터가 없습니다. tesseract-ocr-script-hang과 tesseract-ocr-eng 패키지를 설치하면 쓸 수 있습니다."_s;
}

QString correctedHangul(const QString& word) {
    QString out = word;
    for (qsizetype i = 0; i + 2 < out.size(); ++i)
        if (isHangulSyllable(out[i]) && finalOf(out[i]) == finalM && out[i + 1] == u'니' &&
            (out[i + 2] == u'다' || out[i + 2] == u'까'))
            out[i] = withFinal(out[i], finalB);
    return out;
}

QString RecognizedPage::text() const {
    return text(0, words.size() - 1);
}

QString RecognizedPage::text(qsizetype first, qsizetype last) const {
    QString out;
    const qsizetype start = std::max<qsizetype>(first, 0);
    for (qsizetype i = start; i <= last && i < words.size(); ++i) {
        if (i > start)
            out += words[i].line == words[i - 1].line ? u' ' : u'\n';
        out += words[i].text;
    }
    return out;
}

qsizetype RecognizedPage::wordAt(QPointF point) const {
    qsizetype nearest = -1;
    double best = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QRectF box(words[i].box);
        // How far the point lies outside the box, across and down (0 inside).
        const double dx = std::max({box.left() - point.x(), 0.0, point.x() - box.right()});
        const double dy = std::max({box.top() - point.y(), 0.0, point.y() - box.bottom()});
        const double distance = dx * dx + dy * dy;
        if (nearest < 0 || distance < best) {
            nearest = i;
            best = distance;
        }
    }
    return nearest;
}

QByteArray RecognizedPage::encode() const {
    QJsonArray list;
    for (const RecognizedWord& w : words)
        list.append(QJsonArray{w.text, w.box.x(), w.box.y(), w.box.width(), w.box.height(),
                               std::round(double(w.confidence) * 10) / 10, w.line});
    return QJsonDocument(QJsonObject{{u"version"_s, cacheVersion},
                                     {u"width"_s, size.width()},
                                     {u"height"_s, size.height()},
                                     {u"words"_s, list}})
        .toJson(QJsonDocument::Compact);
}

std::optional<RecognizedPage> RecognizedPage::decode(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const auto whole = [](const QJsonValue& v, int low, int high) -> std::optional<int> {
        if (!v.isDouble())
            return std::nullopt;
        const double d = v.toDouble();
        if (d != std::floor(d) || d < low || d > high)
            return std::nullopt;
        return int(d);
    };
    const auto version = whole(o.value(u"version"_s), 0, 1'000);
    const auto width = whole(o.value(u"width"_s), 1, maxSide);
    const auto height = whole(o.value(u"height"_s), 1, maxSide);
    if (version != cacheVersion || !width || !height || !o.value(u"words"_s).isArray())
        return std::nullopt;
    const QJsonArray list = o.value(u"words"_s).toArray();
    if (list.size() > maxWords)
        return std::nullopt;
    RecognizedPage page{QSize(*width, *height), {}};
    page.words.reserve(list.size());
    const QRect bounds(QPoint(0, 0), page.size);
    for (const QJsonValue& entry : list) {
        const QJsonArray w = entry.toArray();
        if (w.size() != 7 || !w[0].isString() || !w[5].isDouble())
            return std::nullopt;
        const auto x = whole(w[1], 0, *width), y = whole(w[2], 0, *height);
        const auto bw = whole(w[3], 0, *width), bh = whole(w[4], 0, *height);
        const double confidence = w[5].toDouble();
        // Lines in reading order: never before the last word's.
        const auto line = whole(w[6], page.words.isEmpty() ? 0 : page.words.last().line, int(maxWords));
        const QString text = w[0].toString();
        if (!x || !y || !bw || !bh || !line || !(confidence >= 0 && confidence <= 100) || text.isEmpty() ||
            text.size() > maxWordLength)
            return std::nullopt;
        const QRect box(*x, *y, *bw, *bh);
        if (!bounds.contains(box) && !box.isEmpty())
            return std::nullopt;
        page.words.append({text, box, float(confidence), *line});
    }
    return page;
}

TextSearch::TextSearch(const QString& query) {
    m_words = folded(query).split(u' ', Qt::SkipEmptyParts);
}

QString TextSearch::folded(const QString& text) {
    // Any run of white space counts as one space.
    QString out = text.normalized(QString::NormalizationForm_C).toCaseFolded().simplified();
    for (QChar& c : out)
        if (isHangulSyllable(c) && (finalOf(c) == finalM || finalOf(c) == finalNg))
            c = withFinal(c, finalB);
    return out;
}

namespace {

// Whether a search word found from `at` to `end` (one past it) in pieces set end to end, their
// spaces taken out (`starts`: where each begins, and where the last ends), stands there as the
// pieces of one word that a recogniser split would: inside one piece, or from a piece's start, or
// up to a piece's end ("실패 했습니다"). What runs from inside one word into the next ("니다 시작"
// holds "다시") is no word of the text.
bool standsAsAWord(qsizetype at, qsizetype end, const QList<qsizetype>& starts) {
    const auto first = std::ranges::upper_bound(starts, at) - 1;
    const auto last = std::ranges::lower_bound(starts, end);
    return last - first == 1 || *first == at || *last == end;
}

} // namespace

bool TextSearch::matches(const QString& text) const {
    if (m_words.isEmpty())
        return true;
    QList<qsizetype> starts{0};
    QString joined;
    for (const QString& piece : folded(text).split(u' ', Qt::SkipEmptyParts)) {
        joined += piece;
        starts.append(joined.size());
    }
    return std::ranges::all_of(m_words, [&](const QString& word) {
        for (qsizetype at = joined.indexOf(word); at >= 0; at = joined.indexOf(word, at + 1))
            if (standsAsAWord(at, at + word.size(), starts))
                return true;
        return false;
    });
}

QList<int> TextSearch::matchingWords(const QList<RecognizedWord>& words) const {
    QStringList folds;
    folds.reserve(words.size());
    for (const RecognizedWord& w : words)
        folds.append(folded(w.text).remove(u' '));
    QList<bool> marked(words.size(), false);
    for (const QString& query : m_words) {
        for (qsizetype first = 0; first < folds.size(); ++first) {
            // The shortest run from `first` in which the word starts in the first piece (a run that
            // holds it further on belongs to a later start). A run never grows past the word's
            // length beyond the first piece, so this stays linear in practice.
            QString joined;
            for (qsizetype last = first; last < folds.size(); ++last) {
                joined += folds[last];
                if (const qsizetype at = joined.indexOf(query); at >= 0) {
                    // (Inside the first piece, from its start, or up to the last one's end.)
                    if (at < folds[first].size() &&
                        (first == last || at == 0 || at + query.size() == joined.size()))
                        for (qsizetype i = first; i <= last; ++i)
                            marked[i] = true;
                    break;
                }
                if (joined.size() >= folds[first].size() + query.size())
                    break;
            }
        }
    }
    QList<int> indexes;
    for (qsizetype i = 0; i < marked.size(); ++i)
        if (marked[i])
            indexes.append(int(i));
    return indexes;
}

} // namespace glintfold
