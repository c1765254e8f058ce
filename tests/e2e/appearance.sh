#!/usr/bin/env bash
# The desktop's light or dark preference, end to end, under the X server and session bus that
# with-xvfb.sh started: the fake portal says "dark", the library opens dark; the user switches the
# desktop to light, the open window follows.
# Usage: appearance.sh PATH/TO/glintfold PATH/TO/fake_portal.py [SCREENSHOT-FOLDER]
set -euo pipefail
glintfold=$1
portal=$2
shots=${3:-}
source "$(dirname "$0")/common.sh"

/usr/bin/python3 "$portal" --color-scheme 1 >"$work/portal.log" 2>&1 &
pids+=($!)
wait_for grep -q ready "$work/portal.log" || fail "the fake portal did not start: $(cat "$work/portal.log")"
mkdir -p "$captures"
convert -size 320x200 xc:'#4a90d9' "$captures/capture-0001.png"
convert -size 320x200 xc:'#e8c547' "$captures/capture-0002.png"

"$glintfold" 2>"$work/log" &
pids+=($!)
wait_for library_shown || fail "the first launch did not open the library"
library=$(xwininfo -root -tree | awk 'index($0, "\"Glintfold\": (\"glintfold\"") && / 1040x680/ {print $1; exit}')
# The window's own background, away from every control: its top-left corner below the header.
background() {
  import -window "$library" "$work/window.png"
  convert "$work/window.png" -crop 1x1+6+660 -format '%[fx:int(255*luminance)]' info:
}
# Every window carries the program's icon: its accent orange, 0xFFFF5C33 as _NET_WM_ICON's ARGB.
icon=$(xprop -id "$library" -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON | tr ',' '\n')
grep -qx ' *4294925363' <<<"$icon" ||
  fail "the library window has no program icon: $(xprop -id "$library" _NET_WM_ICON | head -c 200)"
echo "ok - the library window carries the program's icon"
dark() { [ "$(background)" -lt 80 ]; }
light() { [ "$(background)" -gt 180 ]; }
wait_for dark || fail "the library is not dark on a dark desktop (luminance $(background))"
[ -n "$shots" ] && cp "$work/window.png" "$shots/library-dark.png"
echo "ok - on a dark desktop the library opens dark"

dbus-send --session --type=method_call --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
  io.glintfold.FakePortal.SetColorScheme uint32:2
wait_for light || fail "the library did not turn light with the desktop (luminance $(background))"
[ -n "$shots" ] && cp "$work/window.png" "$shots/library-light.png"
echo "ok - switching the desktop to light turns the open library light"
