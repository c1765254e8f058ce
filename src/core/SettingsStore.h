#pragma once

#include "AppSettings.h"
#include "Preferences.h"
#include "Result.h"

#include <QByteArray>

namespace glintfold {

// The JSON form of the settings record and its forgiving, key-by-key decoder.
namespace SettingsCoding {

// Compact UTF-8 JSON; absent optional fields are left out, never written as null.
[[nodiscard]] QByteArray encode(const AppSettings& settings);
// Each key on its own: a missing or bad value takes its default. The result is normalised. Fails (with
// the reader's message) only when the bytes are not JSON or not a JSON object.
[[nodiscard]] Result<AppSettings, QString> decode(const QByteArray& json);

} // namespace SettingsCoding

// Keeps the settings across launches as raw JSON bytes under "settings.v1".
class SettingsStore {
public:
    static inline const QString key = QStringLiteral("settings.v1");

    explicit SettingsStore(Preferences& defaults)
        : m_defaults(defaults) {}

    // The stored settings, or the default settings when nothing usable is stored. Never fails.
    [[nodiscard]] AppSettings load() const;
    // Stores the normalised record; empty when it was written, otherwise why not (Korean).
    [[nodiscard]] QString save(const AppSettings& settings);

    [[nodiscard]] Preferences& defaults() const { return m_defaults; }

private:
    Preferences& m_defaults;
};

} // namespace glintfold
