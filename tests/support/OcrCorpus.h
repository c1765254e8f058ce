#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// The screens of tests/support/ocr_corpus.py with their truth, and the measures that the benchmark
// and the tests take of what a recogniser read on them.
namespace glintfold::test {

struct CorpusPage {
    struct Word {
        QString text;
        QRect box; // none for the real windows, whose layout is the program's
        int line = 0;
    };
    struct Line {
        int block = 0;
        QList<int> words;
    };
    QString image; // the PNG's path
    QString
        kind; // dialog, table, editor, document, terminal, xterm, gtk-dialog, gtk-list, photo, noise, icons
    QString theme;
    QString font;
    int scale = 1;
    QList<Word> words;
    QList<Line> lines;

    [[nodiscard]] bool hasText() const { return !words.isEmpty(); }
    [[nodiscard]] QString truthText() const;
};

// The pages of a corpus folder, in order; none when it holds none.
[[nodiscard]] QList<CorpusPage> loadCorpus(const QString& folder);

enum class Script { korean, english };

// The words of a page that a search is measured by, each in the form searches compare: without the
// punctuation around it, folded; Korean words of two syllables or more, English words of three
// letters or more.
[[nodiscard]] QStringList measuredWords(const CorpusPage& page, Script script);

struct Tally {
    int hits = 0;
    int of = 0;
    [[nodiscard]] double share() const { return of ? double(hits) / of : 0; }
    Tally& operator+=(const Tally& other) {
        hits += other.hits;
        of += other.of;
        return *this;
    }
};

// The page's words that a search of the text read finds (TextSearch, as the program searches).
[[nodiscard]] Tally searchRecall(const CorpusPage& page, const QString& read, Script script);
// Of words that are not on the page (taken from `elsewhere`), how many a search of the text read
// finds anyway.
[[nodiscard]] Tally falseFinds(const CorpusPage& page, const QString& read, const QStringList& elsewhere);
// The page's words that stand whole among the words of a PDF's text (as pdftotext gives it): what a
// viewer's find and a double click rely on.
[[nodiscard]] Tally wholeWords(const CorpusPage& page, const QString& pdfText, Script script);
// Of the neighbouring lines of each block (a paragraph, a terminal, a column), how many come in
// their order in the text read; lines whose words were not read are not counted.
[[nodiscard]] Tally linesInOrder(const CorpusPage& page, const QString& read);

// The text of one page of a PDF, as pdftotext gives it (its default reading order).
[[nodiscard]] QString pdfPageText(const QString& pdf, int page);

} // namespace glintfold::test
