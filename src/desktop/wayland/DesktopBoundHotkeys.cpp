/*
 * Builds the text that tells a user how to bind the capture keys in the desktop's own settings,
 * and opens those settings on KDE. unavailableHint() gives the prose and bindingLines() the
 * commands; the prose speaks of a first and a second command below it, so both must keep the order
 * capture, then clipboard, and the hint belongs above the lines. Both read the keys from m_keys
 * under ids 1 and 2, which registerHotkey() fills although it returns false, and fall back to the
 * defaults for an id that was not stored.
 */
#include "DesktopBoundHotkeys.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

namespace {

bool onSway() {
    // The variable can hold a list such as ubuntu:GNOME, hence contains() and no comparison. A
    // session that sets no desktop name is still recognised by sway's socket variable.
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(u"sway"_s, Qt::CaseInsensitive) ||
           !qEnvironmentVariableIsEmpty("SWAYSOCK");
}

bool onKde() {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(u"KDE"_s, Qt::CaseInsensitive);
}

} // namespace

QString DesktopBoundHotkeys::command(bool toClipboard) {
    QString program = QCoreApplication::applicationFilePath();
    // /opt/my apps/glintfold becomes "/opt/my apps/glintfold" capture; without the quotes a shell
    // would split the path at the space.
    if (program.contains(u' '))
        program = u'"' + program + u'"';
    return program + (toClipboard ? u" capture --clipboard"_s : u" capture"_s);
}

bool DesktopBoundHotkeys::hasShortcutSettings() {
    return onKde() && !QStandardPaths::findExecutable(u"systemsettings"_s).isEmpty();
}

void DesktopBoundHotkeys::openShortcutSettings() {
    if (hasShortcutSettings())
        QProcess::startDetached(u"systemsettings"_s, {u"kcm_keys"_s});
}

QString DesktopBoundHotkeys::unavailableHint() const {
    const Hotkey capture = m_keys.value(1, Hotkey::defaultHotkey());
    const Hotkey clipboard = m_keys.value(2, Hotkey::clipboardDefault());
    const QString intro =
        m_reason == Reason::nothingBound
            ? u"데스크톱이 Glintfold의 전역 단축키를 하나도 연결하지 않았습니다(다른 프로그램이 키를 쓰고 있다는 뜻은 아닙니다). "_s
              u"데스크톱의 단축키 설정에서 Glintfold 항목에 키를 지정하거나, 키를 아래 명령에 연결하면 단축키와 똑같이 동작합니다."_s
            : u"이 데스크톱에는 프로그램이 전역 단축키를 등록하는 방법(GlobalShortcuts 포털)이 없습니다. "_s
              u"데스크톱 설정에서 키를 아래 명령에 연결하면 단축키와 똑같이 동작합니다."_s;
    if (onKde())
        return intro + u" 시스템 설정 › 단축키 › 새로 추가 › 명령 또는 스크립트에서 첫 번째 명령에 "_s +
               capture.displayString() + u", 두 번째 명령에 "_s + clipboard.displayString() +
               u"을 지정해 주세요."_s;
    // No keys are named here, since the bindsym lines from bindingLines() already carry them.
    if (onSway())
        return intro +
               u" sway 설정 파일(~/.config/sway/config)에 아래 두 줄을 넣고 swaymsg reload를 실행해 주세요."_s;
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (desktop.contains(u"GNOME"_s, Qt::CaseInsensitive))
        return intro +
               u" 설정 › 키보드 › 키보드 바로 가기 보기 및 사용자 지정 › 사용자 지정 바로 가기에서 "_s +
               u"첫 번째 명령에 "_s + capture.displayString() + u", 두 번째 명령에 "_s +
               clipboard.displayString() + u"을 지정해 주세요."_s;
    return intro + u" 데스크톱의 단축키 설정에서 첫 번째 명령에 "_s + capture.displayString() +
           u", 두 번째 명령에 "_s + clipboard.displayString() + u"을 지정해 주세요."_s;
}

QString DesktopBoundHotkeys::bindingLines() const {
    const Hotkey capture = m_keys.value(1, Hotkey::defaultHotkey());
    const Hotkey clipboard = m_keys.value(2, Hotkey::clipboardDefault());
    if (onSway())
        return u"bindsym "_s + capture.swayBinding() + u" exec "_s + command(false) + u"\nbindsym "_s +
               clipboard.swayBinding() + u" exec "_s + command(true);
    return command(false) + u'\n' + command(true);
}

} // namespace glintfold::wayland
