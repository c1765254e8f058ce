/*
 * Picks the session from a snapshot of the environment and the switches, so choose reads no
 * variables itself. A forced session whose display variable is unset is refused, not replaced by
 * the other one.
 */
#include "SessionChoice.h"

using namespace Qt::StringLiterals;

namespace glintfold::SessionChoice {

SessionChoice::Environment Environment::current() {
    // A variable set to an empty string counts as unset.
    return {qEnvironmentVariable("GLINTFOLD_SESSION").trimmed().toLower(),
            !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"), !qEnvironmentVariableIsEmpty("DISPLAY")};
}

std::optional<Session> choose(QStringList& arguments, const Environment& environment, QString* error) {
    QString forced = environment.forced;
    if (arguments.removeAll(waylandSwitch) > 0)
        forced = u"wayland"_s;
    // Tested second, so x11 wins when both switches are given; either one overrides
    // GLINTFOLD_SESSION.
    if (arguments.removeAll(x11Switch) > 0)
        forced = u"x11"_s;
    const auto fail = [error](const QString& why) -> std::optional<Session> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (forced == u"wayland"_s)
        return environment.hasWayland
                   ? std::optional(Session::wayland)
                   : fail(u"Wayland 화면에 연결할 수 없습니다 (WAYLAND_DISPLAY가 없습니다)."_s);
    if (forced == u"x11"_s)
        return environment.hasX11 ? std::optional(Session::x11)
                                  : fail(u"X11 화면에 연결할 수 없습니다 (DISPLAY가 없습니다)."_s);
    if (!forced.isEmpty())
        return fail(u"GLINTFOLD_SESSION은 wayland나 x11이어야 합니다."_s);
    // With nothing forced, Wayland comes first: a session that sets both variables runs on
    // Wayland.
    if (environment.hasWayland)
        return Session::wayland;
    if (environment.hasX11)
        return Session::x11;
    return fail(u"화면에 연결할 수 없습니다. X11이나 Wayland 데스크톱 세션에서 실행해 주세요."_s);
}

} // namespace glintfold::SessionChoice
