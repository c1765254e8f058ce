#!/usr/bin/env bash
# Captures on the layouts people run, inside the headless sway that with-sway.sh started, against
# grim's pictures of the same screens:
#   turned   one output turned and mirrored every way sway offers; a region on a turned output; a
#            region at scale 1.5; our library window tiled beside another program's, left out of the
#            capture without the layout changing
#   mixed    the screenshot portal over a scale-1 output beside a scale-2 one: each output saved at
#            its own size and resolution; then a 4K output beside a HiDPI laptop, a picture past
#            Qt's default image limit
# Usage: wayland-layouts.sh turned|mixed PATH/TO/glintfold PATH/TO/glintfold_write_settings
#        PATH/TO/glintfold_picture_window
set -euo pipefail
mode=$1
glintfold=$2
write_settings=$3
picture_window=$4
work=$GLINTFOLD_TEST_WORK
source "$(dirname "$0")/helpers.sh"
captures="$HOME/Pictures/Glintfold"
pids=()
cleanup() { stop_all; }
trap cleanup EXIT
dpi_of() { python3 -c "
import struct, sys
d = open(sys.argv[1], 'rb').read(); i = d.index(b'pHYs')
x, y, unit = struct.unpack('>IIB', d[i + 4:i + 13]); print(round(x * 0.0254) if unit == 1 else 0)" "$1"; }
# Where sway put a window of the given title: "X Y W H" in layout points, and whether it is tiled.
placed() { swaymsg -t get_tree | python3 -c "
import json, sys
def walk(n, tiled):
    if n.get('name') == sys.argv[1] and n.get('pid'):
        r = n['rect']; print(r['x'], r['y'], r['width'], r['height'], 'tiled' if tiled and n['type'] == 'con' else 'floating')
    for c in n.get('nodes', []): walk(c, tiled)
    for c in n.get('floating_nodes', []): walk(c, False)
walk(json.load(sys.stdin), True)" "$1"; }

# A picture with a marked corner, so that a turn or a mirror shows.
convert -size 640x360 plasma:red-blue -seed 3 -fill white -pointsize 60 -annotate +20+80 'TOP LEFT' "$work/bg.png"
swaymsg "output * bg $work/bg.png fill" >/dev/null
sleep 1

if [ "$mode" = mixed ]; then
  export GLINTFOLD_WAYLAND_CAPTURE=portal
  grim -o HEADLESS-1 "$work/one.png"
  grim -o HEADLESS-2 "$work/two.png"
  "$write_settings" "$captures" png display=HEADLESS-1
  out=$("$glintfold" capture) || fail "the portal capture of the scale-1 output failed"
  [ "$(size_of "$out")" = 1920x1080 ] || fail "the scale-1 output was saved at $(size_of "$out")"
  [ "$(dpi_of "$out")" = 72 ] || fail "the scale-1 output was saved at $(dpi_of "$out") dpi"
  # The portal draws the layout at scale 2 (the scale-1 output enlarged): brought back to its own
  # pixels, the picture is grim's within the enlargement's blur.
  psnr=$(compare -metric PSNR "$out" "$work/one.png" null: 2>&1 || true)
  python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) >= 35 else 1)" "$psnr" ||
    fail "the scale-1 output is not grim's picture (PSNR $psnr dB)"
  echo "ok - through the portal, a scale-1 output beside a scale-2 one: 1920 x 1080 at 72 dpi, grim's picture"
  "$write_settings" "$captures" png display=HEADLESS-2
  out=$("$glintfold" capture) || fail "the portal capture of the scale-2 output failed"
  same "$out" "$work/two.png" || fail "the scale-2 output is not grim's picture"
  [ "$(dpi_of "$out")" = 144 ] || fail "the scale-2 output was saved at $(dpi_of "$out") dpi"
  echo "ok - through the portal, the scale-2 output: exactly grim's pixels at 144 dpi"
  # A 4K monitor beside a HiDPI laptop: the portal's picture of the layout at scale 2 is
  # 10240 x 4320, past the 128 MiB that Qt 6.4's image reader takes by default.
  swaymsg "output HEADLESS-1 resolution 3840x2160 position 0 0 scale 1" >/dev/null
  swaymsg "output HEADLESS-2 resolution 2560x1600 position 3840 0 scale 2" >/dev/null
  sleep 1
  grim -o HEADLESS-2 "$work/laptop.png"
  out=$("$glintfold" capture) || fail "the portal's picture of a 4K monitor beside a HiDPI laptop could not be read"
  same "$out" "$work/laptop.png" || fail "the HiDPI laptop beside a 4K monitor is not grim's picture"
  echo "ok - through the portal, a HiDPI laptop beside a 4K monitor (a 10240 x 4320 picture): grim's pixels"
  exit 0
fi

for turn in 90 180 270 flipped flipped-90 flipped-180 flipped-270; do
  swaymsg "output HEADLESS-1 transform $turn" >/dev/null
  sleep 0.5
  grim -o HEADLESS-1 "$work/turned.png"
  "$write_settings" "$captures" png display=HEADLESS-1
  out=$("$glintfold" capture) || fail "the capture of the output turned $turn failed"
  same "$out" "$work/turned.png" ||
    fail "the output turned $turn: $(size_of "$out") differs from grim's $(size_of "$work/turned.png") in $(differing "$out" "$work/turned.png") pixels"
  if [ "$turn" = 90 ]; then
    "$write_settings" "$captures" png region area=HEADLESS-1:100,50,200,120
    out=$("$glintfold" capture) || fail "the region of the turned output failed"
    convert "$work/turned.png" -crop 200x120+100+50 +repage "$work/region.png"
    same "$out" "$work/region.png" || fail "the region of the output turned 90 is not grim's pixels of it"
  fi
done
swaymsg "output HEADLESS-1 transform normal" >/dev/null
echo "ok - an output turned 90, 180, 270 and mirrored each way: grim's picture; a region on the turned output too"

swaymsg "output HEADLESS-1 scale 1.5" >/dev/null
sleep 0.5
grim -o HEADLESS-1 "$work/scaled.png"
"$write_settings" "$captures" png region area=HEADLESS-1:100,100,301,201
out=$("$glintfold" capture) || fail "the region at scale 1.5 failed"
[ "$(size_of "$out")" = 451x301 ] || fail "301 x 201 points at scale 1.5 were saved as $(size_of "$out"), not 451 x 301"
convert "$work/scaled.png" -crop 451x301+150+150 +repage "$work/region.png"
same "$out" "$work/region.png" || fail "the region at scale 1.5 is not grim's pixels of it"
swaymsg "output HEADLESS-1 scale 1" >/dev/null
echo "ok - a region of 301 x 201 points at scale 1.5: grim's 451 x 301 pixels"

# Tiling: another program's window and our library side by side. Unmapping ours for the capture
# would give the neighbour the whole output.
sleep 0.5
grim -o HEADLESS-1 "$work/wallpaper.png"
convert -size 400x300 plasma:yellow-green -seed 9 "$work/neighbour.png"
"$picture_window" Neighbour "$work/neighbour.png" 2>>"$work/neighbour.log" &
pids+=($!)
wait_for sh -c "[ -n \"\$(swaymsg -t get_tree | grep '\"name\": \"Neighbour\"')\" ]" || fail "the neighbour did not open"
"$write_settings" "$captures" png display=HEADLESS-1
"$glintfold" --show-library 2>>"$work/tray.log" &
pids+=($!)
wait_for running || fail "the program did not start"
wait_for sh -c "[ -n \"\$(swaymsg -t get_tree | grep '\"name\": \"Glintfold\"')\" ]" || fail "the library window did not open"
sleep 1.5
read -r nx ny nw nh ntiled <<<"$(placed Neighbour)"
read -r gx gy gw gh gtiled <<<"$(placed Glintfold)"
[ "$ntiled" = tiled ] && [ "$gtiled" = tiled ] || fail "sway did not tile the two windows ($ntiled, $gtiled)"
grim -o HEADLESS-1 "$work/tiled.png"
out=$("$glintfold" capture) || fail "the capture beside the tiled library failed"
convert "$out" -crop "${nw}x${nh}+${nx}+${ny}" +repage "$work/n-got.png"
convert "$work/tiled.png" -crop "${nw}x${nh}+${nx}+${ny}" +repage "$work/n-seen.png"
same "$work/n-got.png" "$work/n-seen.png" || fail "the neighbour in the capture is not as the user saw it: the layout changed"
convert "$out" -crop "${gw}x${gh}+${gx}+${gy}" +repage "$work/g-got.png"
convert "$work/wallpaper.png" -crop "${gw}x${gh}+${gx}+${gy}" +repage "$work/g-wall.png"
same "$work/g-got.png" "$work/g-wall.png" || fail "the library window's place shows something other than the desktop behind it"
[ "$(placed Neighbour)" = "$nx $ny $nw $nh tiled" ] || fail "the neighbour moved: $(placed Neighbour)"
sleep 0.5
grim -o HEADLESS-1 "$work/after.png"
convert "$work/after.png" -crop "${gw}x${gh}+${gx}+${gy}" +repage "$work/g-after.png"
same "$work/g-after.png" "$work/g-wall.png" && fail "the library window did not come back after the capture"
echo "ok - the library tiled beside another window: left out of the capture, the layout as the user saw it, and back after"
