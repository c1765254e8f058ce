#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QString>

// How the desktop portals learn which program calls them. xdg-desktop-portal (before 1.18's host
// registry) reads a program's application id off the name of the systemd unit it runs in:
// "app-[LAUNCHER-]APPID-RANDOM.scope" or "app-[LAUNCHER-]APPID[@RANDOM].service". A program started
// from the desktop's menu or its autostart runs in such a unit; one started from a terminal runs in
// the terminal's, and the portals then file its permissions and shortcuts under no name at all. Such
// a program moves itself into a scope of its own, as the launchers do.
namespace glintfold::wayland::AppScope {

// The systemd unit a process runs in, from its /proc/PID/cgroup; empty when none shows.
[[nodiscard]] QString unitOf(const QByteArray& cgroupFile);

// The application id a unit name gives the portals, by their rule; empty for none.
[[nodiscard]] QString appIdOf(const QString& unit);

// The scope's name for this process.
[[nodiscard]] QString scopeName(const QString& appId, qint64 pid);

// Moves the process into "app-APPID-PID.scope" through the systemd user manager
// (org.freedesktop.systemd1.Manager.StartTransientUnit), waiting for its job; false when there is no
// manager or it refused.
[[nodiscard]] bool enter(const QString& appId, qint64 pid,
                         QDBusConnection bus = QDBusConnection::sessionBus());

// Makes sure the portals know this process as the application: nothing to do when its unit already
// names it, else it enters a scope of its own. Returns whether they know it now.
bool ensure(const QString& appId);

} // namespace glintfold::wayland::AppScope
