#pragma once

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
    // Writes out what was set and removed; empty when it is stored, otherwise why it is not (Korean,
    // for the user). What could not be written stays set in memory.
    [[nodiscard]] virtual QString commit() { return {}; }

    // A stored yes/no flag; false when absent. QSettings' text files give booleans back as the strings
    // "true" and "false".
    [[nodiscard]] bool flag(const QString& key) const {
        const QVariant v = value(key);
        return v.isValid() &&
               (v.typeId() == QMetaType::Bool ? v.toBool() : v.toString() == QLatin1String("true"));
    }
};

} // namespace glintfold
