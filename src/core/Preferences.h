#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

namespace glintfold {

// The per-user preferences store: settings and the few flags beside them.
class Preferences {
public:
    virtual ~Preferences() = default;
    // An invalid QVariant when nothing is stored under the key.
    [[nodiscard]] virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// The program's store: QSettings of organisation and application "Glintfold"
// (~/.config/Glintfold/Glintfold.conf).
class SystemPreferences final : public Preferences {
public:
    SystemPreferences();
    [[nodiscard]] QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

private:
    mutable QSettings m_settings;
};

} // namespace glintfold
