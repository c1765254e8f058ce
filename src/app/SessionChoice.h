#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Which desktop session the program runs on: Wayland or X11. A user may force either with a switch
// (--wayland, --x11) or GLINTFOLD_SESSION=wayland|x11; otherwise a Wayland session (WAYLAND_DISPLAY)
// is Wayland, and DISPLAY alone is X11.
namespace glintfold::SessionChoice {

enum class Session { x11, wayland };

struct Environment {
    QString forced;          // GLINTFOLD_SESSION
    bool hasWayland = false; // WAYLAND_DISPLAY is set
    bool hasX11 = false;     // DISPLAY is set
    [[nodiscard]] static Environment current();
};

inline const QString x11Switch = QStringLiteral("--x11");
inline const QString waylandSwitch = QStringLiteral("--wayland");

// The session; none, with the Korean reason in `error`, when there is no display for it. The
// switches are taken out of the arguments.
[[nodiscard]] std::optional<Session> choose(QStringList& arguments, const Environment& environment,
                                            QString* error);

} // namespace glintfold::SessionChoice
