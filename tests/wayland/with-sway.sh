#!/usr/bin/env bash
# Runs a command inside a headless sway of its own, with a private D-Bus session bus and the desktop
# portals (xdg-desktop-portal with its wlr and gtk backends) started on demand by that bus.
# sway refuses to run as root: as root, everything runs as an unprivileged user made for the tests.
# GLINTFOLD_SWAY_OUTPUTS lists the outputs as WIDTHxHEIGHT@SCALE, left to right (default 1920x1080@1).
# Inside, WAYLAND_DISPLAY, SWAYSOCK and GLINTFOLD_TEST_WORK (a private folder) are set.
# Usage: with-sway.sh COMMAND [ARG...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
user=glintfold-test
if [ "$(id -u)" -eq 0 ] && [ -z "${GLINTFOLD_SWAY_INNER:-}" ]; then
  id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$user"
  work=$(mktemp -d /tmp/glintfold-sway.XXXXXX)
  chown "$user" "$work"
  chmod 700 "$work"
  # The document portal, started by the session's portals, mounts a FUSE file system in the runtime
  # folder and may still hold it when the session ends: let it go before removing the folder.
  trap 'umount -l "$work/run/doc" 2>/dev/null || true; rm -rf "$work"' EXIT
  setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups \
    env -i HOME="$work/home" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    GLINTFOLD_SWAY_INNER=1 GLINTFOLD_TEST_WORK="$work" GLINTFOLD_SWAY_OUTPUTS="${GLINTFOLD_SWAY_OUTPUTS:-}" \
    "$0" "$@"
  exit $?
fi

work=${GLINTFOLD_TEST_WORK:-$(mktemp -d)}
export HOME=${HOME:-$work/home}
mkdir -p "$HOME" "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
export WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
unset DISPLAY

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${GLINTFOLD_SWAY_BUS:-}" ]; then
  exec env GLINTFOLD_SWAY_BUS=1 dbus-run-session -- "$0" "$@"
fi

outputs=${GLINTFOLD_SWAY_OUTPUTS:-1920x1080@1}
{
  echo "default_border none"
  echo "default_floating_border none"
  echo "focus_follows_mouse no"
  x=0
  i=1
  IFS=, read -ra list <<<"$outputs"
  for output in "${list[@]}"; do
    size=${output%@*}; scale=${output#*@}
    echo "output HEADLESS-$i resolution $size position $x 0 scale $scale"
    x=$((x + ${size%x*} / scale))
    i=$((i + 1))
  done
} > "$work/sway.conf"
sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway=$!
cleanup() { kill "$sway" 2>/dev/null || true; wait "$sway" 2>/dev/null || true; }
trap cleanup EXIT
for _ in $(seq 100); do
  sock=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n 1 || true)
  [ -n "$sock" ] && [ -S "$XDG_RUNTIME_DIR/wayland-1" ] && break
  sleep 0.05
done
[ -n "$sock" ] || { cat "$work/sway.log" >&2; echo "sway did not start" >&2; exit 1; }
export SWAYSOCK=$sock WAYLAND_DISPLAY=wayland-1
# Outputs past the first come from create_output, then take their size and scale from the config.
IFS=, read -ra list <<<"$outputs"
for ((n = 1; n < ${#list[@]}; n++)); do swaymsg create_output >/dev/null; done
swaymsg reload >/dev/null
dbus-update-activation-environment WAYLAND_DISPLAY SWAYSOCK XDG_CURRENT_DESKTOP XDG_SESSION_TYPE XDG_RUNTIME_DIR
# The wlr portal backend will not start without PipeWire (it serves screen casts too).
pipewire >"$work/pipewire.log" 2>&1 &
pipewire_pid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.05; done
trap 'kill "$pipewire_pid" 2>/dev/null || true; cleanup' EXIT
trap 'exit 143' TERM INT HUP # stopped from outside: sway goes too
"$@"
