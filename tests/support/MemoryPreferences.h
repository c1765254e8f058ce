#pragma once

#include "Preferences.h"

#include <QHash>

namespace glintfold::test {

// A preferences store in memory that counts writes, so a test can tell "nothing was written".
class MemoryPreferences final : public Preferences {
public:
    [[nodiscard]] QVariant value(const QString& key) const override { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) override {
        m_values.insert(key, value);
        ++writes;
    }
    void remove(const QString& key) override {
        m_values.remove(key);
        ++writes;
    }

    [[nodiscard]] QString commit() override { return failCommits; }

    int writes = 0;
    QString failCommits; // why every commit fails, as from a full disk; empty: they succeed

private:
    QHash<QString, QVariant> m_values;
};

} // namespace glintfold::test
