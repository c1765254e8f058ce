#pragma once

#include "Preferences.h"

#include <QSettings>

namespace glintfold {

// The program's store: QSettings of organisation and application "Glintfold"
// (~/.config/Glintfold/Glintfold.conf).
class SystemPreferences final : public Preferences {
public:
    SystemPreferences();
    [[nodiscard]] QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    [[nodiscard]] QString commit() override;

private:
    mutable QSettings m_settings;
};

} // namespace glintfold
