#!/usr/bin/env bash
# Runs a command under an X server and a D-Bus session bus of its own (so a test never meets the
# user's running programs); the two monitors split the screen in halves: Xvfb 1920x1080, Composite and RANDR on, and two monitors
# side by side, the primary on the right ("R", on the output "screen") and "L" on its left, so that L
# sits at a negative x in the displays' global space. -noreset keeps the monitors when a client leaves.
# GLINTFOLD_XVFB_SIZE (default 1920x1080) sets the screen; GLINTFOLD_XVFB_MONITORS=0 leaves RandR's own
# single monitor.
# Usage: with-xvfb.sh COMMAND [ARG...]
set -euo pipefail
work=$(mktemp -d)
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
size=${GLINTFOLD_XVFB_SIZE:-1920x1080}
Xvfb -displayfd 7 -screen 0 "${size}x24" +extension Composite +extension RANDR -noreset -nolisten tcp \
  7>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
if [ "${GLINTFOLD_XVFB_MONITORS:-2}" != 0 ]; then
  width=${size%x*}; height=${size#*x}; half=$((width / 2))
  xrandr --setmonitor "*R" "$half/254x$height/286+$half+0" screen >/dev/null
  xrandr --setmonitor L "$half/254x$height/286+0+0" none >/dev/null
fi
# A bus that starts no service on demand: the machine's own portals, once started, would outlive the run.
dbus-run-session --config-file="$(dirname "$0")/bare-session-bus.conf" -- "$@"
