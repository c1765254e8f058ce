#include "SystemPreferences.h"

using namespace Qt::StringLiterals;

namespace glintfold {

SystemPreferences::SystemPreferences()
    : m_settings(u"Glintfold"_s, u"Glintfold"_s) {}

QVariant SystemPreferences::value(const QString& key) const {
    return m_settings.value(key);
}

void SystemPreferences::setValue(const QString& key, const QVariant& value) {
    m_settings.setValue(key, value);
}

void SystemPreferences::remove(const QString& key) {
    m_settings.remove(key);
}

} // namespace glintfold
