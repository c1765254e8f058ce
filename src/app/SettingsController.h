#pragma once

#include "AppSettings.h"
#include "NoticeBoard.h"
#include "SettingsStore.h"

#include <QObject>
#include <functional>

Q_DECLARE_METATYPE(glintfold::AppSettings)

namespace glintfold {

// The settings the program runs with, and their storage: every change is stored at once, and a
// change that cannot be stored is undone where it shows, with the reason told.
class SettingsController final : public QObject {
    Q_OBJECT

public:
    SettingsController(SettingsStore& store, NoticeBoard& notices, QObject* parent = nullptr);

    [[nodiscard]] const AppSettings& settings() const { return m_settings; }
    // Every assignment notifies, even of equal settings (it names every field then), so that a view
    // that showed what was typed shows again what is kept.
    void setSettings(const AppSettings& settings);
    // Changes the settings in place: stored and applied at once, as setSettings does.
    void edit(const std::function<void(AppSettings&)>& change);
    // Why the last change could not be stored (and was undone); empty once a change is.
    [[nodiscard]] const QString& storeError() const { return m_storeError; }

Q_SIGNALS:
    // The fields an assignment touched.
    void changed(glintfold::SettingsFields fields);
    void storeErrorChanged();
    // A real change was stored; the areas that act on settings act now. `old` is what it replaced.
    void stored(const glintfold::AppSettings& old);

private:
    SettingsStore& m_store;
    NoticeBoard& m_notices;
    AppSettings m_settings;
    QString m_storeError;
};

} // namespace glintfold
