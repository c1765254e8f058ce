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

} // namespace glintfold::TextRules
