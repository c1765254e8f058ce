#include "SettingsController.h"

using namespace Qt::StringLiterals;

namespace glintfold {

SettingsController::SettingsController(SettingsStore& store, NoticeBoard& notices, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_notices(notices)
    , m_settings(store.load()) {}

void SettingsController::setSettings(const AppSettings& settings) {
    AppSettings next = settings;
    // A new save folder with the old subfolder name: the subfolder belonged to the old folder.
    if (next.saveDirectoryPath != m_settings.saveDirectoryPath && next.subfolder &&
        next.subfolder == m_settings.subfolder)
        next.subfolder.reset();
    const AppSettings old = std::exchange(m_settings, next);
    const SettingsFields touched = changedFields(old, m_settings);
    Q_EMIT changed(touched ? touched : allSettingsFields);
    if (m_settings == old)
        return;

    if (const QString why = m_store.save(m_settings); !why.isEmpty()) {
        // Not stored: the windows go back to what is stored, so that none shows a change that the
        // next start would not have, and the user learns why.
        (void)m_store.save(old);
        m_settings = old;
        m_storeError = u"설정을 저장하지 못해 바꾸기 전으로 되돌렸습니다. "_s + why;
        Q_EMIT changed(touched);
        Q_EMIT storeErrorChanged();
        m_notices.warn(m_storeError);
        return;
    }
    if (!m_storeError.isEmpty()) {
        m_storeError.clear();
        Q_EMIT storeErrorChanged();
    }
    Q_EMIT stored(old);
}

void SettingsController::edit(const std::function<void(AppSettings&)>& change) {
    AppSettings s = m_settings;
    change(s);
    setSettings(s);
}

} // namespace glintfold
