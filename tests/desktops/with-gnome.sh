#!/usr/bin/env bash
# Runs a command inside a real GNOME 43 Wayland session of its own, headless: gnome-shell with a
# virtual monitor (software OpenGL), xdg-desktop-portal with the GNOME and GTK backends and PipeWire,
# on a private D-Bus session bus. As root, everything runs as an unprivileged user made for the tests;
# the command sees WAYLAND_DISPLAY, XDG_CURRENT_DESKTOP=GNOME and GLINTFOLD_TEST_WORK.
# GLINTFOLD_DESKTOP_SIZE is the screen, WIDTHxHEIGHT (default 1920x1080). GLINTFOLD_GNOME_GRANT=1
# grants screenshots to unnamed programs in the permission store before the portal starts; without it
# the first screenshot shows GNOME's question, which nobody here can answer.
# Usage: with-gnome.sh COMMAND [ARG...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop-session.sh"
# gnome-shell 43 asks logind over the system bus whenever /run/systemd/seats exists, and dies without
# a system bus. In a mount namespace of its own the session gets an empty /run/systemd (the shell
# then uses its own stand-in for logind) and a private system bus. xdg-desktop-portal 1.16 also falls
# back to any installed backend for an interface GNOME's lacks (KDE's would serve GlobalShortcuts):
# only GNOME's and GTK's portal files are left visible, as on a plain GNOME install.
if [ "$(id -u)" -eq 0 ] && [ -z "${GLINTFOLD_DESKTOP_INNER:-}" ]; then
  session_wrapper=(unshare -m --propagation private -- sh -c '
    mkdir -p /run/systemd /run/dbus &&
    mount -t tmpfs glintfold /run/systemd && mount -t tmpfs glintfold /run/dbus &&
    bus=$(dbus-daemon --system --fork --print-pid) &&
    portals=$(mktemp -d) && chmod 755 "$portals" &&
    cp /usr/share/xdg-desktop-portal/portals/gnome*.portal /usr/share/xdg-desktop-portal/portals/gtk.portal "$portals"/ &&
    mount --bind "$portals" /usr/share/xdg-desktop-portal/portals || exit 1
    "$@"; code=$?; kill "$bus"; umount /usr/share/xdg-desktop-portal/portals; rm -rf "$portals"; exit $code' sh)
fi
desktop_session_as_user "$0" "$@"

export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome GDK_BACKEND=wayland
export WAYLAND_DISPLAY=wayland-gnome LIBGL_ALWAYS_SOFTWARE=1
dbus-update-activation-environment XDG_CURRENT_DESKTOP XDG_SESSION_TYPE WAYLAND_DISPLAY GDK_BACKEND \
  XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
start_pipewire
gnome-shell --headless --wayland --no-x11 --wayland-display=wayland-gnome \
  --virtual-monitor "${GLINTFOLD_DESKTOP_SIZE:-1920x1080}" >"$work/shell.log" 2>&1 &
session_pids+=($!)
wait_until 60 bus_has org.gnome.Shell.Screenshot || session_fail "gnome-shell did not start" "$work/shell.log"
if [ -n "${GLINTFOLD_GNOME_GRANT:-}" ]; then
  gdbus call --session -d org.freedesktop.impl.portal.PermissionStore -o /org/freedesktop/impl/portal/PermissionStore \
    -m org.freedesktop.impl.portal.PermissionStore.SetPermission screenshot true screenshot '' "['yes']" >/dev/null
fi
/usr/libexec/xdg-desktop-portal-gnome >"$work/portal-gnome.log" 2>&1 &
session_pids+=($!)
/usr/libexec/xdg-desktop-portal-gtk >/dev/null 2>&1 &
session_pids+=($!)
wait_until 90 bus_has org.freedesktop.impl.portal.desktop.gnome || session_fail "the GNOME portal did not start" "$work/portal-gnome.log"
start_portal
"$@"
