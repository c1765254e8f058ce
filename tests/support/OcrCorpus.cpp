/*
 * Loads pages of known text from a folder and scores how well a text read from them agrees.
 * loadCorpus turns each JSON file into a CorpusPage, and the measures compare that page with a
 * text and return a Tally, where of counts the cases tried and hits those that came true. A hit is
 * a success in every measure but falseFinds, where it is a mistake.
 */
#include "OcrCorpus.h"

#include "TextRecognition.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace glintfold::test {

namespace {

// A word without the punctuation and symbols around it, folded as searches fold.
QString bare(const QString& word) {
    // Only the ends are trimmed, so "(well-known)," is cut to "well-known" before folding. A word
    // of nothing but marks ends with from == to and leaves an empty string.
    qsizetype from = 0, to = word.size();
    const auto edge = [](QChar c) { return c.isPunct() || c.isSymbol() || c.isSpace(); };
    while (from < to && edge(word[from]))
        ++from;
    while (to > from && edge(word[to - 1]))
        --to;
    return TextSearch::folded(word.mid(from, to - from));
}

bool measured(const QString& w, Script script) {
    // Korean words may hold other characters beside their two syllables, but one that is not an
    // ASCII letter rules an English word out, so "A4" and "don't" are not measured.
    if (script == Script::korean)
        return std::ranges::count_if(w, isHangulSyllable) >= 2;
    return w.size() >= 3 && std::ranges::all_of(w, [](QChar c) { return c.unicode() < 128 && c.isLetter(); });
}

QString unspaced(const QString& text) {
    // Without spaces, a word that was read in two pieces can still be found whole.
    return TextSearch::folded(text).remove(u' ');
}

} // namespace

QString CorpusPage::truthText() const {
    QStringList lineTexts;
    for (const Line& line : lines) {
        QStringList texts;
        // The numbers are indexes into words and are used unchecked, so each must be in range.
        for (const int w : line.words)
            texts.append(words[w].text);
        lineTexts.append(texts.join(u' '));
    }
    return lineTexts.join(u'\n');
}

QList<CorpusPage> loadCorpus(const QString& folder) {
    QList<CorpusPage> pages;
    const QDir dir(folder);
    // Names sort as text: page-10.json comes before page-2.json unless the numbers are padded.
    for (const QString& name : dir.entryList({u"page-*.json"_s}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A file that does not parse gives an empty object and so still a page, without words; one
        // that cannot be opened gives none.
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        CorpusPage page;
        page.image = dir.filePath(name.chopped(5) + u".png"_s);
        page.kind = o.value(u"kind"_s).toString();
        page.theme = o.value(u"theme"_s).toString();
        page.font = o.value(u"font"_s).toString();
        page.scale = o.value(u"scale"_s).toInt(1);
        for (const QJsonValue& v : o.value(u"words"_s).toArray()) {
            const QJsonObject w = v.toObject();
            const QJsonArray box = w.value(u"box"_s).toArray();
            // The words keep the order of the array, since the lines refer to them by index.
            page.words.append({w.value(u"text"_s).toString(),
                               box.size() == 4
                                   ? QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt())
                                   : QRect(),
                               w.value(u"line"_s).toInt()});
        }
        for (const QJsonValue& v : o.value(u"lines"_s).toArray()) {
            const QJsonObject l = v.toObject();
            CorpusPage::Line line{l.value(u"block"_s).toInt(), {}};
            for (const QJsonValue& w : l.value(u"words"_s).toArray())
                line.words.append(w.toInt());
            page.lines.append(line);
        }
        pages.append(page);
    }
    return pages;
}

QStringList measuredWords(const CorpusPage& page, Script script) {
    QStringList out;
    // A word that stands twice on the page is listed twice and so weighs double in the tallies.
    for (const CorpusPage::Word& w : page.words)
        if (const QString b = bare(w.text); measured(b, script))
            out.append(b);
    return out;
}

Tally searchRecall(const CorpusPage& page, const QString& read, Script script) {
    Tally t;
    for (const QString& word : measuredWords(page, script)) {
        ++t.of;
        t.hits += TextSearch(word).matches(read);
    }
    return t;
}

Tally falseFinds(const CorpusPage& page, const QString& read, const QStringList& elsewhere) {
    const QString truth = page.truthText();
    Tally t;
    for (const QString& word : elsewhere) {
        const TextSearch search(word);
        // Words the page does hold are left out, so of can be smaller than the list given.
        if (search.matches(truth))
            continue;
        ++t.of;
        t.hits += search.matches(read);
    }
    return t;
}

Tally wholeWords(const CorpusPage& page, const QString& pdfText, Script script) {
    QSet<QString> tokens;
    // Tokens are trimmed like the measured words, so "report," counts as "report", while "rep ort"
    // gives two tokens and no hit.
    for (const QString& token : pdfText.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts))
        tokens.insert(bare(token));
    Tally t;
    for (const QString& word : measuredWords(page, script)) {
        ++t.of;
        t.hits += tokens.contains(word);
    }
    return t;
}

Tally linesInOrder(const CorpusPage& page, const QString& read) {
    const QString truth = unspaced(page.truthText());
    const QString text = unspaced(read);
    // Where each line stands in the text read: by its longest word that the page holds once.
    QList<qsizetype> at(page.lines.size(), -1);
    for (qsizetype i = 0; i < page.lines.size(); ++i) {
        QString anchor;
        for (const int w : page.lines[i].words) {
            const QString b = bare(page.words[w].text).remove(u' ');
            // count looks for substrings, so a word that also stands inside a longer one is no
            // anchor. Of equally long words the first is kept.
            if (b.size() >= 3 && b.size() > anchor.size() && truth.count(b) == 1)
                anchor = b;
        }
        // An anchor missing from the text, or found there twice, leaves the line at -1, as its
        // place would be unknown.
        if (!anchor.isEmpty() && text.count(anchor) == 1)
            at[i] = text.indexOf(anchor);
    }
    Tally t;
    for (qsizetype i = 0; i + 1 < page.lines.size(); ++i) {
        // Only pairs in one block with both places known are judged: places 0, 40, 20 in one block
        // give 1 hit of 2.
        if (page.lines[i].block != page.lines[i + 1].block || at[i] < 0 || at[i + 1] < 0)
            continue;
        ++t.of;
        t.hits += at[i] < at[i + 1];
    }
    return t;
}

QString pdfPageText(const QString& pdf, int page) {
    QProcess p;
    // The same number as first and last page limits the output to that page, counted from 1; "-"
    // sends it to standard output.
    p.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, u"-f"_s, QString::number(page), u"-l"_s,
                             QString::number(page), pdf, u"-"_s});
    p.waitForFinished(60'000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace glintfold::test
