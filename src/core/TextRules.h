#pragma once

#include <QString>
#include <functional>

// Small Unicode-aware text helpers shared by the naming rules: they work on scalars (code points) and
// on user-perceived characters (extended grapheme clusters), never on UTF-16 units.
namespace glintfold::TextRules {

using ScalarTest = std::function<bool(char32_t)>;

// Line feed to carriage return, NEL, line and paragraph separators.
[[nodiscard]] bool isLineBreak(char32_t c);
// Unicode White_Space, line breaks included.
[[nodiscard]] bool isWhiteSpaceOrLineBreak(char32_t c);

[[nodiscard]] QString withoutScalars(const QString& text, const ScalarTest& remove);
// Every scalar for which the test holds replaced by the given text.
[[nodiscard]] QString replacingScalars(const QString& text, const ScalarTest& test, const QString& by);
[[nodiscard]] QString trimmed(const QString& text, const ScalarTest& isSpace);
// Spaces off both ends and dots off the front, again and again until neither leads: a name that
// starts with a dot is hidden, and a dot behind a space would otherwise lead once the space is gone.
[[nodiscard]] QString trimmedNotHidden(const QString& text, const ScalarTest& isSpace);
// The first `count` user-perceived characters.
[[nodiscard]] QString leftCharacters(const QString& text, int count);

// The particles whose form follows the sound the word before them ends in.
enum class Particle {
    subject, // 이 after a final consonant, 가 after a vowel
    object,  // 을 / 를
    topic,   // 은 / 는
};
// The word with the particle's form that fits it: by the last Hangul syllable's final consonant;
// after a digit or a Latin letter, by how it is read (1 일, 3 삼, 6 육; a word ending in l, m or n
// ends in a consonant, other letters are read with a vowel: pdf 피디에프); closing quotes,
// brackets and other marks at the end are looked through. A word with nothing to go by takes the
// vowel form.
[[nodiscard]] QString withParticle(const QString& word, Particle particle);

} // namespace glintfold::TextRules
