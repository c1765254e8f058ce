/*
 * Builds capture file names and reads their running numbers back. sanitizedPrefix() cleans the
 * user's prefix, nextIndex() finds the next number for it among the existing names, and filename()
 * joins the two. index() must accept the form filename() writes, so a change to the separator or
 * the digits has to be made in both.
 */
#include "CaptureNaming.h"

#include "TextRules.h"

using namespace Qt::StringLiterals;

namespace glintfold::CaptureNaming {

namespace {

// Nine digits reach at most 999,999,999, so the sum in index() cannot overflow.
constexpr int maxDigits = 9;

bool isRemovedFromPrefix(char32_t c) {
    if (c == U'/' || c == U':' || c == U'\\' || TextRules::isLineBreak(c))
        return true;
    // Control and format characters, such as zero-width joiners and direction marks, are invisible
    // and would make two prefixes look alike.
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// Zs and the tab: the white space trimmed from a prefix.
bool isPrefixSpace(char32_t c) {
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

} // namespace

bool isImageExtension(QStringView ext) {
    return ext == u"png"_s || ext == u"jpg"_s || ext == u"jpeg"_s;
}

QString lowerCaseExtension(QStringView fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    return fileName.mid(dot + 1).toString().toLower();
}

QString sanitizedPrefix(const QString& raw) {
    QString text =
        TextRules::trimmedNotHidden(TextRules::withoutScalars(raw, isRemovedFromPrefix), isPrefixSpace);
    text = TextRules::leftCharacters(text, maxPrefixLength);
    // The cut at maxPrefixLength may end on a space, hence the second trim.
    text = TextRules::trimmed(text, isPrefixSpace);
    return text.isEmpty() ? defaultPrefix : text;
}

std::optional<std::int64_t> index(const QString& fileName, const QString& prefix) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || !isImageExtension(fileName.mid(dot + 1).toLower()))
        return std::nullopt;

    // Canonically equivalent texts compare equal (a decomposed Hangul syllable matches its
    // precomposed form), so both sides are compared in NFC.
    const QString stem = fileName.left(dot).normalized(QString::NormalizationForm_C);
    const QString head = prefix.normalized(QString::NormalizationForm_C) + u'-';
    if (!stem.startsWith(head))
        return std::nullopt;

    // The whole rest of the stem must be digits. For prefix "capture", "capture-0012.png" gives 12
    // and "capture-12b.png" none; for prefix "a", "a-b-0003.png" gives none, as "b-0003" is left.
    const QStringView digits = QStringView(stem).mid(head.size());
    if (digits.isEmpty() || digits.size() > maxDigits)
        return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::int64_t nextIndex(const QStringList& existing, const QString& prefix) {
    std::int64_t highest = 0;
    for (const QString& name : existing) {
        if (const auto number = index(name, prefix))
            highest = std::max(highest, *number);
    }
    // Gaps are not filled: 1, 2 and 5 give 6. The extension plays no part, so a JPEG and a PNG do
    // not share a number.
    return highest + 1;
}

QString filename(const QString& prefix, std::int64_t index, ImageFormat format) {
    // 7 becomes "0007", while 12345 keeps its five digits. The prefix is joined with + and not put
    // through arg(), so a "%1" in it stays as typed.
    return prefix + u'-' + u"%1"_s.arg(index, 4, 10, QChar(u'0')) + u'.' + fileExtension(format);
}

} // namespace glintfold::CaptureNaming
