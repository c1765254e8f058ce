#!/usr/bin/env bash
# End to end through the windows, under the X server that with-xvfb.sh started: a drag in the library
# grid rewrites the order file once; a combination recorded in the settings window captures from
# elsewhere; the permission relaunch's command line takes over from the running instance.
# Usage: library.sh PATH/TO/glintfold
set -euo pipefail
glintfold=$1
source "$(dirname "$0")/common.sh"
mkdir -p "$captures"
for i in 1 2 3 4; do
  convert -size 800x500 "xc:gray$((i * 20))" "$captures/capture-000$i.png"
done
start() { "$glintfold" "$@" 2>>"$work/log" & pids+=($!); }

start --show-library
wait_for running || fail "the program did not start"
wait_for viewable "Glintfold" || fail "no library window"
xdotool windowmove "$(window_of Glintfold)" 0 0
sleep 1

# The grid at 1040 points: four columns 254.5 apart, the first row's pictures centred at y 175.
order="$captures/.glintfold-order.json"
inode() { stat -c %i "$order" 2>/dev/null || echo none; }
before=$(inode)
( last=$before; while :; do now=$(inode); [ "$now" != "$last" ] && echo "$now" >>"$work/writes"; last=$now; sleep 0.005; done ) &
watcher=$!
pids+=($watcher)
xdotool mousemove 138 175 mousedown 1
for x in 145 200 300 400 500 600 640 647; do xdotool mousemove "$x" 178; sleep 0.06; done
sleep 0.4
[ ! -s "$work/writes" ] || fail "the order file was written during the drag"
xdotool mouseup 1
sleep 0.6
kill "$watcher" 2>/dev/null || true
writes=$(wc -l <"$work/writes" 2>/dev/null || echo 0)
[ "$writes" -eq 1 ] || fail "the order file was written $writes times, not once"
python3 - "$order" <<'PY' || fail "the order file does not hold the new order: $(cat "$order")"
import json, sys
names = json.load(open(sys.argv[1]))
assert names[:4] == ["capture-0002.png", "capture-0003.png", "capture-0001.png", "capture-0004.png"], names
PY
echo "ok - dragging the first capture onto the third reorders the grid and writes the order file once"

# The settings window: record Ctrl+Shift+9 for the capture hotkey.
start --show-settings
wait_for viewable "Glintfold 설정" || fail "no settings window"
settings=$(window_of "Glintfold 설정")
xdotool windowmove "$settings" 0 0
sleep 0.8
xdotool mousemove 460 108 click 1
sleep 0.3
xdotool key ctrl+shift+9
sleep 0.5
grep -q '\\"keyCode\\":25' "$XDG_CONFIG_HOME/Glintfold/Glintfold.conf" || grep -q '"keyCode":25' "$XDG_CONFIG_HOME/Glintfold/Glintfold.conf" \
  || fail "Ctrl+Shift+9 was not stored: $(grep settings "$XDG_CONFIG_HOME/Glintfold/Glintfold.conf")"
[ "$(count)" -eq 4 ] || fail "recording captured"
xdotool key ctrl+w # the settings window closes; the library has the focus now
sleep 0.5
xdotool key ctrl+shift+9
wait_for has 5 || fail "the recorded Ctrl+Shift+9 did not capture"
xdotool key F1
sleep 0.8
[ "$(count)" -eq 5 ] || fail "F1 still captures after it was replaced"
echo "ok - Ctrl+Shift+9 recorded in the settings window captures from another window, and F1 no longer does"

# What the permission relaunch starts: the same program with its two switches takes over.
first=${pids[-1]}
start --request-permission --show-library
wait_for sh -c "! kill -0 $first 2>/dev/null" || fail "the relaunched instance did not take over"
wait_for viewable "Glintfold" || fail "the relaunched instance shows no library"
echo "ok - the relaunch command line replaces the running instance and opens the library"
echo "3 passed, 0 failed"
