/*
 * Opens a trial connection to the session's display and keeps none of it: a Wayland session is
 * tried through libwayland, the other kind through XcbConnection, and a failed attempt returns a
 * message quoting the display variable as this process sees it.
 */
#include "SessionProbe.h"

#include "XcbConnection.h"

#include <wayland-client.h>

using namespace Qt::StringLiterals;

namespace glintfold {

std::optional<QString> SessionProbe::failure(SessionChoice::Session session) {
    if (session == SessionChoice::Session::wayland) {
        wl_display* display = wl_display_connect(nullptr);
        if (display) {
            wl_display_disconnect(display);
            return std::nullopt;
        }
        return u"Wayland 컴포지터(WAYLAND_DISPLAY=%1)에 연결할 수 없습니다. 데스크톱 세션 안에서 실행해 주세요."_s
            .arg(qEnvironmentVariable("WAYLAND_DISPLAY"));
    }
    if (x11::XcbConnection::open())
        return std::nullopt;
    return u"X11 화면(DISPLAY=%1)에 연결할 수 없습니다. 데스크톱 세션 안에서 실행해 주세요."_s.arg(
        qEnvironmentVariable("DISPLAY"));
}

} // namespace glintfold
