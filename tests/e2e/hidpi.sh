#!/usr/bin/env bash
# HiDPI on X11, end to end: a 3840 x 2160 screen with two 1920-wide monitors, the program at a Qt
# scale of 2 (QT_SCALE_FACTOR=2). Captures are in pixels with 144 dpi recorded; the region overlay
# covers each monitor exactly, and a drag is stored in points and captured in pixels.
# Usage: hidpi.sh PATH/TO/glintfold PATH/TO/glintfold_write_settings
set -euo pipefail
glintfold=$1
write_settings=$2
source "$(dirname "$0")/common.sh"
export QT_SCALE_FACTOR=2
size_of() { python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); print(*struct.unpack('>II', d[16:24]))" "$1"; }
dpi_of() {
  python3 - "$1" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
i = d.index(b'pHYs')
x, y, unit = struct.unpack('>IIB', d[i + 4:i + 13])
print(round(x * 0.0254))
PY
}
stored_region() {
  python3 - "$XDG_CONFIG_HOME/Glintfold/Glintfold.conf" <<'PY'
import json, sys
raw = '{}'
for line in open(sys.argv[1], encoding='utf-8'):
    if line.startswith('settings.v1='):
        # QSettings writes "@ByteArray(...)" in quotes, with its quotes and backslashes escaped.
        value = line[len('settings.v1='):].strip().strip('"')
        raw = value[len('@ByteArray('):-1].replace('\\"', '"').replace('\\\\', '\\')
region = json.loads(raw).get('region', {})
print(*[int(v) for pair in region.get('rect', []) for v in pair])
PY
}

mkdir -p "$XDG_CONFIG_HOME/Glintfold"
printf '[General]\ndidLaunchBefore=true\n' > "$XDG_CONFIG_HOME/Glintfold/Glintfold.conf"
"$write_settings" "$captures" png
"$glintfold" 2>"$work/tray.log" &
pids+=($!)
wait_for running || fail "the program did not start"
sleep 0.5
xdotool mousemove 2500 600 key F1
wait_for has 1 || fail "F1 wrote no capture"
[ "$(size_of "$captures/capture-0001.png")" = "1920 2160" ] || fail "the monitor was captured at $(size_of "$captures/capture-0001.png")"
[ "$(dpi_of "$captures/capture-0001.png")" = 144 ] || fail "the capture records $(dpi_of "$captures/capture-0001.png") dpi"
echo "ok - a monitor at scale 2: its 1920 x 2160 pixels, 144 dpi"
out=$("$glintfold" capture 2>/dev/null) || fail "glintfold capture failed"
kill "${pids[-1]}"; wait_for stopped || fail "the program did not quit on SIGTERM"
# Its name on the bus goes before its X connection (and the F1 grab with it): the next instance's
# grab would be refused while the old one lingers.
wait "${pids[-1]}" || true

# The overlay: one window per monitor, each exactly its monitor; a drag on R in root pixels.
"$write_settings" "$captures" png region
"$glintfold" 2>>"$work/tray.log" &
pids+=($!)
wait_for running || fail "the program did not start in region mode"
sleep 0.5
overlay_geometries() {
  xwininfo -root -tree | awk '/"glintfold"/ && /3840x|1920x2160/ {print $0}' |
    { grep -o '[0-9]*x[0-9]*+-*[0-9]*+-*[0-9]*' || true; } | sort -u
}
both_overlays() { overlay_geometries | grep -q '^1920x2160+0+0$' && overlay_geometries | grep -q '^1920x2160+1920+0$'; }
any_overlay() { [ -n "$(overlay_geometries)" ]; }
# The name on the bus comes before the key grab: a press that came too early is pressed again.
for _ in 1 2 3 4; do
  xdotool mousemove 2500 600 key F1
  for _ in $(seq 50); do any_overlay && break; sleep 0.1; done
  any_overlay && break
done
wait_for both_overlays || true # the checks below say which is missing
geometries=$(overlay_geometries)
echo "$geometries" | grep -q '^1920x2160+0+0$' || fail "no overlay covers monitor L exactly: $geometries"
echo "$geometries" | grep -q '^1920x2160+1920+0$' || { xwininfo -root -tree | grep -i glintfold >&2; fail "no overlay covers monitor R exactly: $geometries"; }
xdotool mousemove 2020 150 mousedown 1 mousemove 2120 210 mousemove 2220 270 mouseup 1
region_stored() { [ "$(stored_region)" = "50 75 100 60" ]; }
wait_for region_stored || true
[ "$(stored_region)" = "50 75 100 60" ] || fail "the drag was stored as '$(stored_region)', not 50 75 100 60 points"
xdotool key F1
wait_for has 3 || fail "F1 did not capture the region"
[ "$(size_of "$captures/capture-0003.png")" = "200 120" ] || fail "the region captured $(size_of "$captures/capture-0003.png")"
echo "ok - the overlay covers each monitor; a drag is stored in points (100 x 60) and captured in pixels (200 x 120)"
echo "hidpi: all passed"
