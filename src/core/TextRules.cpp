/*
 * Cuts and cleans text by whole code points or graphemes, and picks the form of a Korean particle
 * from the end of a word. The replacing and trimming helpers share one walk that hands a callback
 * each code point with its UTF-16 offset and length; removal is replacement by nothing. What
 * counts as a space or as unwanted comes from the caller as a predicate. Nothing is kept between
 * calls.
 */
#include "TextRules.h"

#include <QList>
#include <QStringView>
#include <QTextBoundaryFinder>
#include <optional>
#include <string_view>

using namespace Qt::StringLiterals;

namespace glintfold::TextRules {

namespace {

// A surrogate without its partner is visited alone with length 1, so malformed text still moves
// the walk forward.
template<typename Visit> void forEachScalar(const QString& text, Visit visit) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        qsizetype length = 1;
        char32_t scalar = c.unicode();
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
        // Replacement text is not tested again, even if it holds scalars the test accepts.
        if (test(scalar))
            out += by;
        else
            out += QStringView(text).mid(at, length);
    });
    return out;
}

QString trimmed(const QString& text, const ScalarTest& isSpace) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    bool leading = true;
    forEachScalar(text, [&](char32_t scalar, qsizetype at, qsizetype length) {
        if (isSpace(scalar)) {
            if (leading)
                begin = at + length;
        } else {
            // The end moves past each non-space, so inner spaces stay and trailing ones fall
            // outside: " a b " gives begin 1, end 4, hence "a b".
            leading = false;
            end = at + length;
        }
    });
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
        // The text ran out before the count was reached, so all of it fits.
        if (next < 0)
            return text;
        position = next;
        ++characters;
    }
    return text.left(position);
}

QString trimmedNotHidden(const QString& text, const ScalarTest& isSpace) {
    QString result = text;
    // ". .a" becomes " .a", then "a"; a last round that changes nothing ends the loop.
    for (QString before; before != result;) {
        before = result;
        result = trimmed(result, isSpace);
        while (result.startsWith(u'.'))
            result.remove(0, 1);
    }
    return result;
}

namespace {

// Whether the sound a text ends in is a consonant; none when nothing in it tells.
std::optional<bool> endsInConsonant(const QString& text) {
    const QList<uint> scalars = text.toUcs4();
    for (auto it = scalars.crbegin(); it != scalars.crend(); ++it) {
        const uint c = *it;
        // Syllables come in runs of 28, the first of each without a final consonant: 가 gives 0, 한
        // (0xD55C) gives 4.
        if (c >= 0xAC00 && c <= 0xD7A3)
            return (c - 0xAC00) % 28 != 0;
        // The last digit alone decides: 12 goes by its 2, a vowel.
        if (c >= '0' && c <= '9')
            return std::string_view("1101001110").at(c - '0') == '1'; // 영 일 이 삼 사 오 육 칠 팔 구
        // Setting this bit folds ASCII capitals to small letters.
        const uint lower = c | 0x20;
        if (lower >= 'a' && lower <= 'z')
            return lower == 'l' || lower == 'm' || lower == 'n';
        if (QChar::isLetter(char32_t(c)))
            return std::nullopt; // another script: nothing to go by
    }
    return std::nullopt;
}

} // namespace

QString withParticle(const QString& word, Particle particle) {
    const bool consonant = endsInConsonant(word).value_or(false);
    switch (particle) {
    case Particle::subject:
        return word + (consonant ? u"이"_s : u"가"_s);
    case Particle::object:
        return word + (consonant ? u"을"_s : u"를"_s);
    case Particle::topic:
        return word + (consonant ? u"은"_s : u"는"_s);
    }
    // Reached only with a value outside the enum; the word then gets no particle.
    return word;
}

} // namespace glintfold::TextRules
