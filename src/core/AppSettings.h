#pragma once

#include "Hotkey.h"

#include <QFlags>
#include <QList>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace glintfold {

enum class CaptureMode { fullScreen, region };
enum class ImageFormat { png, jpeg };
enum class PDFPageMode { fitImage, a4 };

// Raw values: the strings the enumerations are stored as. Reading one back is exact and
// case-sensitive.
template<typename E> struct RawValues;

template<> struct RawValues<CaptureMode> {
    static constexpr std::pair<CaptureMode, const char16_t*> table[] = {
        {CaptureMode::fullScreen, u"fullScreen"}, {CaptureMode::region, u"region"}};
};
template<> struct RawValues<ImageFormat> {
    static constexpr std::pair<ImageFormat, const char16_t*> table[] = {{ImageFormat::png, u"png"},
                                                                        {ImageFormat::jpeg, u"jpeg"}};
};
template<> struct RawValues<PDFPageMode> {
    static constexpr std::pair<PDFPageMode, const char16_t*> table[] = {{PDFPageMode::fitImage, u"fitImage"},
                                                                        {PDFPageMode::a4, u"a4"}};
};

template<typename E> [[nodiscard]] QString rawValue(E value) {
    for (const auto& [v, raw] : RawValues<E>::table)
        if (v == value)
            return QString::fromUtf16(raw);
    return {};
}

template<typename E> [[nodiscard]] std::optional<E> fromRawValue(QStringView raw) {
    for (const auto& [v, r] : RawValues<E>::table)
        if (raw == QStringView(r))
            return v;
    return std::nullopt;
}

template<typename E> [[nodiscard]] QList<E> allCases() {
    QList<E> cases;
    for (const auto& entry : RawValues<E>::table)
        cases.append(entry.first);
    return cases;
}

// "png" or "jpg": the extension written for a format (never "jpeg").
[[nodiscard]] QString fileExtension(ImageFormat format);

// A rectangle on one display, in that display's own points (origin top-left, y downward).
struct CaptureRegion {
    std::uint32_t displayID = 0;
    QRectF rect;

    // Exact comparison: QRectF's own operator== is fuzzy.
    friend bool operator==(const CaptureRegion& a, const CaptureRegion& b) {
        return a.displayID == b.displayID && a.rect.x() == b.rect.x() && a.rect.y() == b.rect.y() &&
               a.rect.width() == b.rect.width() && a.rect.height() == b.rect.height();
    }
};

// The one record of user settings, a plain value.
struct AppSettings {
    QString saveDirectoryPath = defaultSaveDirectoryPath();
    std::optional<QString> subfolder;
    CaptureMode mode = CaptureMode::fullScreen;
    std::optional<CaptureRegion> region;
    std::optional<QString> fullScreenDisplay;
    Hotkey hotkey = Hotkey::defaultHotkey();
    Hotkey clipboardHotkey = Hotkey::clipboardDefault();
    bool showPreviewAfterCapture = false;
    bool copyToClipboardOnCapture = false;
    bool playSound = false;
    ImageFormat imageFormat = ImageFormat::png;
    QString filenamePrefix = QStringLiteral("capture");
    PDFPageMode pdfPageMode = PDFPageMode::fitImage;
    // Exported PDFs carry the recognised text as an invisible layer.
    bool searchablePdf = false;
    // The captures' text is read in the background (where the recogniser's models are installed).
    bool textRecognition = true;

    // The folder that receives captures: the save folder, or its subfolder when one is chosen.
    [[nodiscard]] QString captureDirectoryPath() const;

    // A usable copy: empty save folder, unusable subfolder and prefix, invalid or colliding hotkeys and
    // unselectable regions repaired.
    [[nodiscard]] AppSettings normalized() const;

    // "Glintfold" in the user's Pictures folder, asked afresh on every call; creates nothing.
    [[nodiscard]] static QString defaultSaveDirectoryPath();
    // The same rule over given folders: the Pictures folder when known, else "Pictures" in home.
    [[nodiscard]] static QString defaultSaveDirectoryPath(const std::optional<QString>& picturesFolder,
                                                          const QString& homeFolder);

    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

// The fields of the settings, a bit each, so that a change says which it touched and each view
// re-reads only what it shows.
enum class SettingsField : std::uint32_t {
    saveDirectory = 1u << 0,
    subfolder = 1u << 1,
    mode = 1u << 2,
    region = 1u << 3,
    fullScreenDisplay = 1u << 4,
    hotkey = 1u << 5,
    clipboardHotkey = 1u << 6,
    showPreviewAfterCapture = 1u << 7,
    copyToClipboardOnCapture = 1u << 8,
    playSound = 1u << 9,
    imageFormat = 1u << 10,
    filenamePrefix = 1u << 11,
    pdfPageMode = 1u << 12,
    searchablePdf = 1u << 13,
    textRecognition = 1u << 14,
};
Q_DECLARE_FLAGS(SettingsFields, SettingsField)
Q_DECLARE_OPERATORS_FOR_FLAGS(SettingsFields)
inline constexpr SettingsFields allSettingsFields = SettingsFields::fromInt((1u << 15) - 1);

// The fields whose values differ.
[[nodiscard]] SettingsFields changedFields(const AppSettings& before, const AppSettings& after);

} // namespace glintfold
