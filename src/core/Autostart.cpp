#include "Autostart.h"

#include "CaptureError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace glintfold {

Autostart::Autostart(QString folder, QString program)
    : m_folder(std::move(folder))
    , m_program(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program)) {}

QString Autostart::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart"_s;
}

QString Autostart::entryPath() const {
    return m_folder + u'/' + entryName;
}

bool Autostart::isEnabled() const {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inEntry = false;
    // An entry is small; a huge file is not ours and counts as off.
    for (const QByteArray& raw : file.read(64 * 1024).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            inEntry = line == "[Desktop Entry]";
        else if (inEntry && (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false"))
            return false;
    }
    return true;
}

std::optional<QString> Autostart::setEnabled(bool enabled) const {
    if (!enabled) {
        QFile file(entryPath());
        if (!file.exists() || file.remove())
            return std::nullopt;
        return u"로그인할 때 시작을 끄지 못했습니다: "_s + file.errorString();
    }
    if (!QDir().mkpath(m_folder))
        return u"로그인할 때 시작을 켜지 못했습니다: "_s + systemErrorDescription(errno);
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(entry(m_program)) < 0 || !file.commit())
        return u"로그인할 때 시작을 켜지 못했습니다: "_s + systemErrorDescription(errno ? errno : EIO);
    return std::nullopt;
}

QString Autostart::quotedExecArgument(const QString& argument) {
    QString quoted;
    quoted.reserve(argument.size() + 2);
    for (const QChar c : argument) {
        // Inside double quotes these four are escaped with a backslash; a literal "%" is "%%".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    // Then the whole value is a desktop-file string, in which a backslash is itself escaped.
    quoted.replace(u"\\"_s, u"\\\\"_s);
    return u'"' + quoted + u'"';
}

QByteArray Autostart::entry(const QString& program) {
    // A line break in the path would end the value: such a path is written as its escape.
    QString exec = quotedExecArgument(program);
    exec.replace(u"\n"_s, u"\\n"_s).replace(u"\r"_s, u"\\r"_s).replace(u"\t"_s, u"\\t"_s);
    return (u"[Desktop Entry]\n"
            u"Type=Application\n"
            u"Name=Glintfold\n"
            u"Comment=로그인하면 트레이에서 캡처를 기다립니다\n"
            u"Exec="_s +
            exec +
            u"\n"
            u"Icon=io.glintfold.Glintfold\n"
            u"Terminal=false\n"
            u"X-GNOME-Autostart-enabled=true\n"_s)
        .toUtf8();
}

} // namespace glintfold
