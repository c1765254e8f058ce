#!/usr/bin/env bash
# End to end, under the X server that with-xvfb.sh started: the real program in the background, keys
# pressed through XTEST (xdotool), files and clipboard read back.
# Usage: tray.sh PATH/TO/glintfold PATH/TO/glintfold_write_settings
set -euo pipefail
glintfold=$1
write_settings=$2
source "$(dirname "$0")/common.sh"

"$glintfold" 2>"$work/first.log" &
pids+=($!)
first=$!
wait_for running || fail "the program did not start"
wait_for viewable "Glintfold" || fail "the first launch did not open the library window"
size=$(xwininfo -id "$(window_of Glintfold)" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = "1040x680" ] || fail "the library window is $size"
echo "ok - the first launch opens the 1040 x 680 library window (from the UI module, loaded on demand)"
sleep 0.5

xdotool key F1
wait_for has 1 || fail "F1 wrote no capture"
xdotool key F1
wait_for has 2 || fail "the second F1 wrote no second capture"
[ -f "$captures/capture-0001.png" ] && [ -f "$captures/capture-0002.png" ] || fail "not numbered 0001, 0002: $(ls "$captures")"
echo "ok - F1 writes capture-0001.png then capture-0002.png"

# The library window is on screen (right monitor, whose capture starts at x 960) but not in the capture.
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'; }
import -window root "$work/screen.png"
lib=$(xwininfo -id "$(window_of Glintfold)" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x + 520, y + 340}')
read -r lx ly <<<"$lib"
on_screen=$(pixel "$work/screen.png" "$lx" "$ly")
in_capture=$(pixel "$captures/capture-0001.png" $((lx - 960)) "$ly")
[ -n "$on_screen" ] && [ "$on_screen" != "$in_capture" ] || fail "the library window ($on_screen) is in the capture ($in_capture)"
echo "ok - our own windows are left out of captures (window $on_screen, capture $in_capture)"

xdotool key F2
wait_for sh -c 'xclip -selection clipboard -t image/png -o 2>/dev/null | head -c 8 | grep -q PNG' || fail "F2 put no PNG on the clipboard"
[ "$(count)" -eq 2 ] || fail "F2 wrote a file"
echo "ok - F2 puts a PNG on the clipboard and writes nothing"

out=$("$glintfold" capture 2>/dev/null) || fail "glintfold capture failed beside a running instance"
[ "$out" = "$captures/capture-0003.png" ] || fail "glintfold capture printed '$out'"
echo "ok - glintfold capture beside a running instance"

"$glintfold" --replace 2>"$work/second.log" &
pids+=($!)
wait_for sh -c "! kill -0 $first 2>/dev/null" || fail "the first instance did not quit for the second"
sleep 0.5
xdotool key F1
wait_for has 4 || fail "F1 did not reach the second instance"
echo "ok - a start with --replace takes over from the first"
clip_png() { xclip -selection clipboard -t image/png -o 2>/dev/null | head -c 8 | grep -q PNG; }
# This run's server only: its argument lies in this run's private runtime folder.
server() { [ -n "$(clipboard_servers)" ]; }
clip_png && server || fail "the F2 picture left the clipboard with the instance that was replaced"
echo "ok - the instance replaced hands the picture it held on the clipboard to a keeper"

# Text first, so that the PNG that appears is this instance's (the keeper leaves with its picture).
echo -n text | xclip -selection clipboard
gone() { ! server; }
wait_for gone || fail "the keeper stayed after losing the clipboard"
xdotool key F2
wait_for clip_png || fail "F2 in the second instance put no PNG on the clipboard"
xclip -selection clipboard -t image/png -o > "$work/held.png"
kill "${pids[-1]}" # SIGTERM, as a logout sends
wait_for sh -c "! kill -0 ${pids[-1]} 2>/dev/null" || fail "the program did not quit on SIGTERM"
xclip -selection clipboard -t image/png -o > "$work/kept.png" 2>/dev/null || fail "the clipboard is empty after SIGTERM"
cmp -s "$work/held.png" "$work/kept.png" || fail "the clipboard holds another picture after SIGTERM"
echo "ok - quitting on SIGTERM hands the clipboard's picture to a keeper"
sleep 0.3
out=$("$glintfold" capture 2>/dev/null) || fail "glintfold capture failed without a running instance"
[ "$out" = "$captures/capture-0005.png" ] || fail "glintfold capture printed '$out'"
echo "ok - glintfold capture without a running instance"
listing=$("$glintfold" list)
grep -q '^capture-0005.png$' <<<"$listing" || fail "list lacks the new capture"

echo -n text | xclip -selection clipboard
"$glintfold" capture --clipboard 2>/dev/null || fail "glintfold capture --clipboard failed without an instance"
wait_for clip_png || fail "capture --clipboard left no PNG on the clipboard"
[ "$(count)" -eq 5 ] || fail "capture --clipboard wrote a file"
server || fail "nothing serves the clipboard after the command ended"
echo -n other | xclip -selection clipboard
wait_for gone || fail "the clipboard server stayed after losing the clipboard"
echo "ok - glintfold capture --clipboard keeps the PNG on the clipboard until another program takes it"
echo keep > "$work/precious"
code=0; "$glintfold" --serve-clipboard "$work/precious" 2>/dev/null </dev/null || code=$?
[ "$code" -eq 2 ] && [ "$(cat "$work/precious")" = keep ] || fail "the clipboard server took an argument"
echo "ok - the clipboard server takes its picture on standard input only, never a file named to it"

# Region mode without a region: F1 opens the overlay; a drag sets the region, with a toast; F1 captures it.
# No compositing manager runs here: the overlay shows the screen frozen under its dim, not black.
xsetroot -solid '#4080C0'
"$write_settings" "$captures" png region preview
"$glintfold" 2>"$work/third.log" &
pids+=($!)
wait_for running || fail "the program did not start again"
sleep 0.5
xdotool mousemove 1200 300 key F1
# 45 % black over #4080C0 is about (35, 70, 105); black would mean the overlay hides the screen.
dimmed() {
  import -window root -crop 1x1+1500+700 txt:- 2>/dev/null | sed -n 's/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p' |
    awk '{ exit !($1 >= 29 && $1 <= 41 && $2 >= 64 && $2 <= 76 && $3 >= 99 && $3 <= 111) }'
}
wait_for dimmed || fail "the overlay does not show the screen frozen under its dim: $(import -window root -crop 1x1+1500+700 txt:- 2>/dev/null | tail -1)"
echo "ok - without a compositing manager, the overlay shows the frozen screen, dimmed"
[ "$(count)" -eq 5 ] || fail "F1 in region mode without a region captured"
xdotool mousemove 1100 200 mousedown 1 mousemove 1200 260 mousemove 1300 320 mouseup 1
mapped() { xwininfo -name "Glintfold 알림" 2>/dev/null | grep -q 'Map State: IsViewable'; }
wait_for mapped || fail "no toast after the region was set"
xdotool key F1
wait_for has 6 || fail "F1 did not capture the region"
size=$(python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); print(*struct.unpack('>II', d[16:24]))" "$captures/capture-0006.png")
[ "$size" = "200 120" ] || fail "the region capture is $size, not 200 120"
echo "ok - region mode: the overlay, a drag, the toast, and a capture of exactly the region"
unmapped() { ! mapped; }
wait_for unmapped || fail "the toast did not go away"
echo "ok - the toast goes away by itself"
echo "13 passed, 0 failed"
