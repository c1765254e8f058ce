/*
 * Turns AppSettings into compact JSON and back, and keeps that JSON as a byte array under one key
 * of the preferences. Decoding is lenient by field and strict by document: a missing or mistyped
 * field takes its default or stays unset, while text that is not a JSON object is an error. The
 * small readers at the top return none for whatever they cannot use, and decode() picks the
 * fallback. Settings are normalised both before they are saved and after they are decoded, so
 * stored text from elsewhere gets the same treatment.
 */
#include "SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

// A JSON number as a whole number within [min, max], or none. Qt keeps integers that fit as qint64
// and everything else as double, so both representations are checked without losing precision.
std::optional<std::int64_t> wholeNumber(const QJsonValue& v, std::int64_t min, std::int64_t max) {
    if (!v.isDouble())
        return std::nullopt;
    const QVariant variant = v.toVariant();
    std::int64_t n = 0;
    // Integers take this path because a double is exact only up to 2^53: 9007199254740993 would
    // come back as 9007199254740992.
    if (variant.typeId() == QMetaType::LongLong) {
        n = variant.toLongLong();
    } else {
        // The checks come before the cast, since converting a double outside the int64 range is
        // undefined behaviour. 5.5 fails the comparison with its truncated value.
        const double d = v.toDouble();
        // 2^63 is exactly representable; anything from there on cannot be an int64.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 ||
            d >= 9223372036854775808.0)
            return std::nullopt;
        n = static_cast<std::int64_t>(d);
    }
    if (n < min || n > max)
        return std::nullopt;
    return n;
}

// JSON's \u escapes can spell half of a surrogate pair on its own ("a\ud800b"). Such a string has
// no UTF-8 form: as a file name prefix it would make names that numbering never recognises again.
// The stray halves are dropped.
QString withoutLoneSurrogates(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c).append(text.at(++i));
        } else if (!c.isSurrogate()) {
            out.append(c);
        }
    }
    return out;
}

// An absent key yields an undefined value, which is not a string, so missing and mistyped fields
// are treated alike. An empty string is still a value and does not trigger the fallback.
std::optional<QString> string(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    return v.isString() ? std::optional(withoutLoneSurrogates(v.toString())) : std::nullopt;
}

std::optional<bool> boolean(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
}

// Goes through string(), so a number is refused even if it might stand for an enumerator; text
// that fromRawValue does not map ends as none too.
template<typename E> std::optional<E> enumeration(const QJsonObject& o, QLatin1StringView key) {
    const auto raw = string(o, key);
    return raw ? fromRawValue<E>(*raw) : std::nullopt;
}

std::optional<Hotkey> hotkey(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject h = v.toObject();
    // 65535 is the largest std::uint16_t, so the narrowing below cannot change the key code.
    const auto code = wholeNumber(h.value("keyCode"_L1), 0, 65535);
    // The full int64 range is allowed; only a missing, fractional or too large number is turned
    // away.
    const auto modifiers = wholeNumber(h.value("modifiers"_L1), std::numeric_limits<std::int64_t>::min(),
                                       std::numeric_limits<std::int64_t>::max());
    // A hotkey is taken whole or not at all: a good key code with bad modifiers must not be
    // combined with defaults into a shortcut nobody chose.
    if (!code || !modifiers)
        return std::nullopt;
    return Hotkey{std::uint16_t(*code), HotkeyModifiers(*modifiers)};
}

// toArray() gives an empty array for anything else, so the size test guards the element tests
// after it.
std::optional<std::pair<double, double>> numberPair(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    if (!v.isArray() || a.size() != 2 || !a[0].isDouble() || !a[1].isDouble())
        return std::nullopt;
    return std::pair(a[0].toDouble(), a[1].toDouble());
}

std::optional<CaptureRegion> region(const QJsonObject& o) {
    const QJsonValue v = o.value("region"_L1);
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject r = v.toObject();
    // The limit is the largest std::uint32_t, the type the ID is cast to.
    const auto display = wholeNumber(r.value("displayID"_L1), 0, 4294967295LL);
    const QJsonArray rect = r.value("rect"_L1).toArray();
    if (!display || rect.size() != 2)
        return std::nullopt;
    // The rectangle is nested as [[x, y], [width, height]]: [[10, 20], [300, 200]] gives
    // QRectF(10, 20, 300, 200). encode() writes the same layout, so the two must change together.
    const auto origin = numberPair(rect[0]);
    const auto size = numberPair(rect[1]);
    if (!origin || !size)
        return std::nullopt;
    return CaptureRegion{std::uint32_t(*display),
                         QRectF(origin->first, origin->second, size->first, size->second)};
}

QJsonObject hotkeyObject(const Hotkey& h) {
    return {{"keyCode"_L1, qint64(h.keyCode)}, {"modifiers"_L1, qint64(h.modifiers.rawValue())}};
}

} // namespace

QByteArray SettingsCoding::encode(const AppSettings& s) {
    QJsonObject o;
    o.insert("saveDirectoryPath"_L1, s.saveDirectoryPath);
    // An unset optional leaves its key out, which decode() reads back as unset.
    if (s.subfolder)
        o.insert("subfolder"_L1, *s.subfolder);
    o.insert("mode"_L1, rawValue(s.mode));
    if (s.region) {
        const QRectF& r = s.region->rect;
        o.insert("region"_L1, QJsonObject{{"displayID"_L1, qint64(s.region->displayID)},
                                          {"rect"_L1, QJsonArray{QJsonArray{r.x(), r.y()},
                                                                 QJsonArray{r.width(), r.height()}}}});
    }
    if (s.fullScreenDisplay)
        o.insert("fullScreenDisplay"_L1, *s.fullScreenDisplay);
    o.insert("hotkey"_L1, hotkeyObject(s.hotkey));
    o.insert("clipboardHotkey"_L1, hotkeyObject(s.clipboardHotkey));
    o.insert("showPreviewAfterCapture"_L1, s.showPreviewAfterCapture);
    o.insert("copyToClipboardOnCapture"_L1, s.copyToClipboardOnCapture);
    o.insert("playSound"_L1, s.playSound);
    o.insert("imageFormat"_L1, rawValue(s.imageFormat));
    o.insert("filenamePrefix"_L1, s.filenamePrefix);
    o.insert("pdfPageMode"_L1, rawValue(s.pdfPageMode));
    o.insert("searchablePdf"_L1, s.searchablePdf);
    o.insert("textRecognition"_L1, s.textRecognition);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

Result<AppSettings, QString> SettingsCoding::decode(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Empty input ends here as well, since it is not valid JSON.
    if (error.error != QJsonParseError::NoError)
        return error.errorString();
    if (!doc.isObject())
        return u"not a JSON object"_s;
    const QJsonObject o = doc.object();

    AppSettings s;
    s.saveDirectoryPath = string(o, "saveDirectoryPath"_L1).value_or(AppSettings::defaultSaveDirectoryPath());
    s.subfolder = string(o, "subfolder"_L1);
    s.mode = enumeration<CaptureMode>(o, "mode"_L1).value_or(CaptureMode::fullScreen);
    // No fallback here: a region with one bad part is dropped entirely and the setting stays
    // unset.
    s.region = region(o);
    s.fullScreenDisplay = string(o, "fullScreenDisplay"_L1);
    s.hotkey = hotkey(o, "hotkey"_L1).value_or(Hotkey::defaultHotkey());
    s.clipboardHotkey = hotkey(o, "clipboardHotkey"_L1).value_or(Hotkey::clipboardDefault());
    s.showPreviewAfterCapture = boolean(o, "showPreviewAfterCapture"_L1).value_or(false);
    s.copyToClipboardOnCapture = boolean(o, "copyToClipboardOnCapture"_L1).value_or(false);
    s.playSound = boolean(o, "playSound"_L1).value_or(false);
    s.imageFormat = enumeration<ImageFormat>(o, "imageFormat"_L1).value_or(ImageFormat::png);
    s.filenamePrefix = string(o, "filenamePrefix"_L1).value_or(u"capture"_s);
    s.pdfPageMode = enumeration<PDFPageMode>(o, "pdfPageMode"_L1).value_or(PDFPageMode::fitImage);
    s.searchablePdf = boolean(o, "searchablePdf"_L1).value_or(false);
    // Unlike the other switches this one defaults to true, so JSON without the key has recognition
    // on.
    s.textRecognition = boolean(o, "textRecognition"_L1).value_or(true);
    return s.normalized();
}

AppSettings SettingsStore::load() const {
    const QVariant stored = m_defaults.value(key);
    // A value of another type, or none at all, is not decoded and leads to the defaults below.
    if (stored.typeId() == QMetaType::QByteArray) {
        auto decoded = SettingsCoding::decode(stored.toByteArray());
        // Moving the result selects the rvalue overload of value(), which hands the settings over
        // without a copy. On failure the error text is dropped and the stored bytes stay
        // untouched.
        if (decoded)
            return std::move(decoded).value();
    }
    return AppSettings{};
}

QString SettingsStore::save(const AppSettings& settings) {
    // setValue must come before commit(), which reports on what has been set; its message goes to
    // the caller unchanged, empty on success.
    m_defaults.setValue(key, SettingsCoding::encode(settings.normalized()));
    return m_defaults.commit();
}

} // namespace glintfold
