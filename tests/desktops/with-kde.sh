#!/usr/bin/env bash
# Runs a command inside a real KDE Plasma 5.27 Wayland session of its own, headless: kwin_wayland on
# its virtual backend (software OpenGL), KWin's own kglobalaccel, xdg-desktop-portal with the KDE
# backend and PipeWire, on a private D-Bus session bus. As root, everything runs as an unprivileged
# user made for the tests (the desktops refuse root); the command sees WAYLAND_DISPLAY,
# XDG_CURRENT_DESKTOP=KDE and GLINTFOLD_TEST_WORK (a private folder).
# GLINTFOLD_DESKTOP_SIZE is the screen, WIDTHxHEIGHT (default 1920x1080).
# Usage: with-kde.sh COMMAND [ARG...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop-session.sh"
desktop_session_as_user "$0" "$@"

# kwin_wayland carries the file capability cap_sys_resource; where that capability is not in the
# bounding set (containers), exec fails with "Operation not permitted": a copy without it runs.
cp /usr/bin/kwin_wayland "$work/kwin_wayland"
export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-kde
# OpenGL on Mesa's software rasteriser through EGL: with QPainter KWin loads no screenshot effect, and
# the screenshot portal never answers.
export KWIN_COMPOSE=O2
# KWin offers its fake input only to a program whose desktop file lists it: the test's key presser.
if [ -n "${GLINTFOLD_KDE_FAKE_KEY:-}" ]; then
  mkdir -p "$XDG_DATA_HOME/applications"
  printf '[Desktop Entry]\nType=Application\nName=Key presser\nExec=%s\nNoDisplay=true\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n' \
    "$GLINTFOLD_KDE_FAKE_KEY" >"$XDG_DATA_HOME/applications/glintfold-test-keys.desktop"
fi
kbuildsycoca5 >/dev/null 2>&1 || true # so that KWin finds the desktop files
size=${GLINTFOLD_DESKTOP_SIZE:-1920x1080}
"$work/kwin_wayland" --virtual --no-lockscreen --no-kactivities --socket wayland-kde \
  --width "${size%x*}" --height "${size#*x}" >"$work/kwin.log" 2>&1 &
session_pids+=($!)
wait_until 30 test -S "$XDG_RUNTIME_DIR/wayland-kde" || session_fail "kwin_wayland did not start" "$work/kwin.log"
dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE KDE_FULL_SESSION \
  KDE_SESSION_VERSION QT_QPA_PLATFORM XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
start_pipewire
/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde >"$work/portal-kde.log" 2>&1 &
session_pids+=($!)
wait_until 60 bus_has org.freedesktop.impl.portal.desktop.kde || session_fail "the KDE portal did not start" "$work/portal-kde.log"
start_portal
"$@"
