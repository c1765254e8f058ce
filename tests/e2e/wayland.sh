#!/usr/bin/env bash
# End to end on Wayland, inside the headless sway that with-sway.sh started (two outputs: HEADLESS-1
# 1920 × 1080 at scale 1, HEADLESS-2 1280 × 720 at scale 2, right of it): captures against grim's
# pictures, our window left out, the region overlay driven by a virtual pointer, the clipboard read
# with wl-paste, the toast on screen, and the screenshot portal, real and refusing.
# Usage: wayland.sh PATH/TO/glintfold PATH/TO/glintfold_write_settings PATH/TO/glintfold_virtual_pointer
set -euo pipefail
glintfold=$1
write_settings=$2
pointer=$3
work=$GLINTFOLD_TEST_WORK
source "$(dirname "$0")/helpers.sh"
captures="$HOME/Pictures/Glintfold"
pids=()
cleanup() { stop_all; }
trap cleanup EXIT
count() { ls "$captures" 2>/dev/null | grep -c '\.png$' || true; }
newest() { ls "$captures" | grep '\.png$' | sort | tail -n 1; }
window_shown() { swaymsg -t get_tree | grep -q '"name": "Glintfold"'; }

# A picture on both outputs, so that every pixel says where it came from.
convert -size 640x360 plasma:red-blue -seed 3 "$work/bg.png"
swaymsg "output * bg $work/bg.png fill" >/dev/null
sleep 1
grim -o HEADLESS-1 "$work/one.png"
grim -o HEADLESS-2 "$work/two.png"

"$write_settings" "$captures" png display=HEADLESS-1
out=$("$glintfold" capture) || fail "glintfold capture failed"
same "$out" "$work/one.png" || fail "the capture of HEADLESS-1 is not grim's picture"
echo "ok - glintfold capture writes exactly the pixels grim sees (one output)"

"$write_settings" "$captures" png display=HEADLESS-2
out=$("$glintfold" capture) || fail "glintfold capture of HEADLESS-2 failed"
same "$out" "$work/two.png" || fail "the capture of HEADLESS-2 is not grim's picture"
[ "$(size_of "$out")" = 1280x720 ] || fail "the scale-2 output was captured at $(size_of "$out")"
python3 - "$out" <<'EOF' || fail "the scale-2 capture does not record 144 dpi"
import struct, sys
d = open(sys.argv[1], 'rb').read()
i = d.index(b'pHYs')
x, y, unit = struct.unpack('>IIB', d[i + 4:i + 13])
sys.exit(0 if unit == 1 and x == y == 5669 else 1)
EOF
echo "ok - the scale-2 output: its own 1280 x 720 pixels, 144 dpi"

"$write_settings" "$captures" png region area=HEADLESS-2:100,50,200,120
out=$("$glintfold" capture) || fail "the region capture failed"
convert "$work/two.png" -crop 400x240+200+100 +repage "$work/two-region.png"
same "$out" "$work/two-region.png" || fail "the region is not grim's pixels of it"
echo "ok - a region of the scale-2 output: exactly its 400 x 240 pixels"

# The running program: its library window is on HEADLESS-1 but not in the capture.
"$write_settings" "$captures" png preview display=HEADLESS-1
"$glintfold" --show-library 2>>"$work/tray.log" &
pids+=($!)
wait_for running || fail "the program did not start"
wait_for window_shown || fail "the library window did not open"
# Known to the desktop by the name of its desktop entry: the name and icon in a top bar or a task
# switcher, and the application a desktop's access dialog is for.
swaymsg -t get_tree | grep -q '"app_id": "io.glintfold.Glintfold"' ||
  fail "the window's app id is not the desktop entry's: $(swaymsg -t get_tree | grep '"app_id"' | sort -u)"
echo "ok - the window is known by its desktop entry, io.glintfold.Glintfold"
sleep 1
grim -o HEADLESS-1 "$work/with-window.png"
same "$work/with-window.png" "$work/one.png" && fail "the library window is not on screen"
out=$("$glintfold" capture) || fail "capture through the running instance failed"
same "$out" "$work/one.png" || fail "the library window is in the capture"
sleep 0.3
wait_for window_shown || fail "the library window did not come back after the capture"
echo "ok - our window is left out of the capture and shown again after"

# The toast: a layer surface in the bottom-right corner of HEADLESS-1, over the bare desktop.
stop_instance() {
  kill "${pids[-1]}"
  wait_for sh -c '! dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:io.glintfold.Glintfold | grep -q true'
}
stop_instance
wait_for sh -c '! swaymsg -t get_tree | grep -q "\"name\": \"Glintfold\""' || fail "the library window stayed"
"$glintfold" 2>>"$work/tray.log" &
pids+=($!)
wait_for running || fail "the program did not start without a window"
sleep 0.5
convert "$work/one.png" -crop 400x160+1500+900 +repage "$work/corner-before.png"
corner_bare() { grim -g "1500,900 400x160" "$work/corner.png" && same "$work/corner.png" "$work/corner-before.png"; }
toast_shown() { ! corner_bare; }
"$glintfold" capture >/dev/null || fail "a capture for the toast failed"
wait_for toast_shown || fail "no toast in the corner after a capture"
wait_for corner_bare || fail "the toast did not go away"
echo "ok - the toast shows in the corner (layer shell) and goes away by itself"

# The clipboard, through the running instance (data control: no focus needed).
"$glintfold" capture --clipboard >/dev/null || fail "capture --clipboard through the instance failed"
wait_for sh -c 'wl-paste -n -t image/png 2>/dev/null | head -c 8 | grep -q PNG' || fail "no PNG on the clipboard"
wl-paste -n -t image/png > "$work/clip.png"
same "$work/clip.png" "$work/one.png" || fail "the clipboard holds another picture"
echo "ok - capture --clipboard puts the capture on the Wayland clipboard (wl-paste reads it)"

# Quitting (SIGTERM, as a logout sends) hands the picture to a keeper: the clipboard outlives us.
stop_instance
wl-paste -n -t image/png > "$work/kept.png" 2>/dev/null || fail "the clipboard is empty after the program quit"
same "$work/kept.png" "$work/one.png" || fail "the clipboard holds another picture after the program quit"
echo "ok - the running program hands its clipboard picture to a keeper when it quits"

# The region overlay: one surface per output; a drag on HEADLESS-2 sets the region in its points.
"$write_settings" "$captures" png region preview
"$glintfold" 2>>"$work/tray.log" &
pids+=($!)
wait_for running || fail "the program did not start again"
sleep 0.5
before=$(count)
"$glintfold" capture >/dev/null 2>&1 &
sleep 1.5
[ "$(count)" -eq "$before" ] || fail "region mode without a region captured"
# The layout is 2560 x 1080 points; HEADLESS-2 starts at x 1920.
"$pointer" 2560 1080 drag 2020 150 2220 270
# Until the overlay has closed behind the drag, the program declines a capture (and writes nothing).
capture_after_overlay() {
  out=$("$glintfold" capture 2>"$work/region.err") && return 0
  grep -q "영역 지정 화면이 열려 있어" "$work/region.err" && return 1
  fail "the capture of the dragged region failed: $(cat "$work/region.err")"
}
wait_for capture_after_overlay || fail "the overlay stayed open after the drag"
[ "$(size_of "$out")" = 400x240 ] || fail "the dragged region captured $(size_of "$out"), not 400 x 240"
echo "ok - the overlay takes a pointer drag on the scale-2 output as a region in its points"

# The overlay closed by the compositor (Mod+Shift+q: sway kills the focused window): the selection
# ends as by Escape (the other output's overlay goes too), and the next capture opens the overlay
# again instead of being refused for an overlay that is no longer there.
"$write_settings" "$captures" png region preview
stop_instance
"$glintfold" 2>>"$work/tray.log" &
pids+=($!)
wait_for running || fail "the program did not start again"
# Our fullscreen views (the overlays), whatever else the tree holds.
overlays() {
  swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def views(n):
    yield n
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        yield from views(c)
print(sum(1 for v in views(json.load(sys.stdin)) if v.get("pid") and v.get("fullscreen_mode") == 1))'
}
"$glintfold" capture >/dev/null 2>"$work/killed.err" &
both() { [ "$(overlays)" -ge 2 ]; }
wait_for both || fail "no overlay on each output: $(overlays)"
swaymsg kill >/dev/null # the focused one of the two outputs' overlays
# The selection ends: the other output's overlay goes too.
no_overlay() { [ "$(overlays)" -eq 0 ]; }
wait_for no_overlay || fail "an overlay the compositor closed left the selection open: $(overlays) overlays stay"
# (The command itself returns at once, the overlay left to the user, as in region mode without a
# region: what counts is that the overlay opens again.)
"$glintfold" capture >/dev/null 2>"$work/again.err" || true
wait_for both || fail "the next capture opened no overlay: $(cat "$work/again.err")"
swaymsg kill >/dev/null
wait_for no_overlay || fail "the second selection stayed open after the compositor closed an overlay"
echo "ok - an overlay the compositor closes ends the selection; the next capture opens it again"
"$write_settings" "$captures" png # full screen again, for what follows

# Without a running instance the command hands the picture to a clipboard server of its own, and
# returns at once.
stop_instance
echo -n text | wl-copy
start=$(date +%s%N)
x=$("$glintfold" capture --clipboard) || fail "capture --clipboard without an instance failed"
took=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$took" -lt 3000 ] || fail "capture --clipboard kept its caller waiting $took ms"
wait_for sh -c 'wl-paste -n -t image/png 2>/dev/null | head -c 8 | grep -q PNG' || fail "the clipboard server holds no PNG"
echo -n other | wl-copy
gone() { ! pgrep -u "$(id -u)" -f -- '--serve-clipboar[d]$' >/dev/null; }
wait_for gone || fail "the clipboard server stayed after losing the clipboard"
echo "ok - capture --clipboard without an instance: wl-paste reads the PNG, the server leaves when replaced"

# The session ends (the compositor goes): a server has no clipboard left to keep, and leaves.
"$glintfold" capture --clipboard >/dev/null || fail "capture --clipboard failed"
! gone || fail "no clipboard server"
swaymsg exit >/dev/null 2>&1 || true
wait_for gone || fail "the clipboard server stayed after the compositor went away"
echo "ok - the clipboard server leaves with the session"
echo "wayland: all passed"
