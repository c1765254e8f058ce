#include "SystemPreferences.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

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

QString SystemPreferences::commit() {
    m_settings.sync();
    if (m_settings.status() == QSettings::NoError)
        return {};
    // QSettings tells only that the file could not be written (it writes a new copy and renames it
    // over the old one, which a full disk or a read-only folder stops): tell the likely cause.
    const QString file = m_settings.fileName();
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() < 64 * 1024)
        return u"디스크에 남은 공간이 없습니다 (%1)."_s.arg(QDir::toNativeSeparators(file));
    if (disk.isValid() && disk.isReadOnly())
        return u"설정 파일이 있는 디스크가 읽기 전용입니다 (%1)."_s.arg(QDir::toNativeSeparators(file));
    return u"설정 파일에 쓸 수 없습니다 (%1)."_s.arg(QDir::toNativeSeparators(file));
}

} // namespace glintfold
