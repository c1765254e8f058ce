/*
 * Walks text scalar by scalar to test, replace and trim it, and cuts it by grapheme cluster. The
 * replacing and trimming functions share forEachScalar, which hands each scalar to a visitor with
 * its UTF-16 position and length, so a surrogate pair is kept or dropped whole.
 */
#include "TextRules.h"

#include <QStringView>
#include <QTextBoundaryFinder>

namespace glintfold::TextRules {

namespace {

template<typename Visit> void forEachScalar(const QString& text, Visit visit) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        qsizetype length = 1;
        char32_t scalar = c.unicode();
        // A surrogate without its partner is visited alone, as a scalar of length 1.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(c, text.at(i + 1));
            length = 2;
        }
        visit(scalar, i, length);
        i += length;
    }
}

} // namespace

bool isLineBreak(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isWhiteSpaceOrLineBreak(char32_t c) {
    return isLineBreak(c) || QChar::isSpace(c);
}

QString withoutScalars(const QString& text, const ScalarTest& remove) {
    return replacingScalars(text, remove, QString());
}

QString replacingScalars(const QString& text, const ScalarTest& test, const QString& by) {
    QString out;
    out.reserve(text.size());
    forEachScalar(text, [&](char32_t scalar, qsizetype at, qsizetype length) {
        if (test(scalar))
            out += by;
        else
            out += QStringView(text).mid(at, length);
    });
    return out;
}

// One forward pass: begin moves past leading spaces, end moves behind each scalar that is not a
// space. For "  a b " they stop at 2 and 5, giving "a b".
QString trimmed(const QString& text, const ScalarTest& isSpace) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    bool leading = true;
    forEachScalar(text, [&](char32_t scalar, qsizetype at, qsizetype length) {
        if (isSpace(scalar)) {
            if (leading)
                begin = at + length;
        } else {
            leading = false;
            end = at + length;
        }
    });
    // Nothing but spaces, or no text at all.
    if (leading)
        return {};
    return text.mid(begin, end - begin);
}

QString leftCharacters(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int characters = 0;
    qsizetype position = 0;
    while (characters < count) {
        const qsizetype next = finder.toNextBoundary();
        // The text has no more than `count` characters, so it is returned whole.
        if (next < 0)
            return text;
        position = next;
        ++characters;
    }
    return text.left(position);
}

QString trimmedNotHidden(const QString& text, const ScalarTest& isSpace) {
    QString result = text;
    // Ends when a round changes nothing: " . .a " becomes " .a", then "a". Dots at the end stay.
    for (QString before; before != result;) {
        before = result;
        result = trimmed(result, isSpace);
        while (result.startsWith(u'.'))
            result.remove(0, 1);
    }
    return result;
}

} // namespace glintfold::TextRules
