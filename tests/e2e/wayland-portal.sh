#!/usr/bin/env bash
# The screenshot portal path on Wayland (GLINTFOLD_WAYLAND_CAPTURE=portal), inside the headless sway
# that with-sway.sh started with one output:
#   real      xdg-desktop-portal with its wlr backend: the capture is grim's picture, and the portal's
#             own file (/tmp/out.png) is gone afterwards
#   refused   a portal that refuses (fake_portal.py): the capture fails with the permission text and
#             the library window opens, where the banner leads on
#   shortcuts a GlobalShortcuts portal (fake_portal.py): an activation captures to a file, the
#             clipboard shortcut to the clipboard, a held shortcut once
# Usage: wayland-portal.sh real|refused|shortcuts PATH/TO/glintfold PATH/TO/glintfold_write_settings PATH/TO/fake_portal.py
set -euo pipefail
mode=$1
glintfold=$2
write_settings=$3
fake_portal=$4
work=$GLINTFOLD_TEST_WORK
source "$(dirname "$0")/helpers.sh"
captures="$HOME/Pictures/Glintfold"
pids=()
cleanup() { stop_all; }
trap cleanup EXIT
[ "$mode" = shortcuts ] || export GLINTFOLD_WAYLAND_CAPTURE=portal
convert -size 640x360 plasma:green-yellow -seed 5 "$work/bg.png"
swaymsg "output * bg $work/bg.png fill" >/dev/null
sleep 1
grim -o HEADLESS-1 "$work/one.png"
"$write_settings" "$captures" png

if [ "$mode" = real ]; then
  out=$("$glintfold" capture) || fail "glintfold capture through the portal failed"
  same "$out" "$work/one.png" || fail "the portal's capture is not grim's picture"
  [ ! -e /tmp/out.png ] || fail "the portal's file /tmp/out.png was left behind"
  echo "ok - the screenshot portal: grim's pixels, and the portal's own file is removed"
  exit 0
fi

if [ "$mode" = shortcuts ]; then
  hand() { dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
             "io.glintfold.FakePortal.$1" "string:$2" >/dev/null; }
  count() { ls "$captures" 2>/dev/null | grep -c '\.png$' || true; }
  "$fake_portal" --shortcuts bind >"$work/portal.log" 2>&1 &
  pids+=($!)
  wait_for grep -q ready "$work/portal.log" || fail "the fake portal did not start"
  "$glintfold" 2>>"$work/tray.log" &
  pids+=($!)
  wait_for running || fail "the program did not start"
  binds() { dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
              io.glintfold.FakePortal.Binds | awk '/uint32/ {print $2}'; }
  wait_for sh -c "[ \"\$(dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop io.glintfold.FakePortal.Binds | awk '/uint32/ {print \$2}')\" -ge 1 ]" ||
    fail "the program bound no shortcuts"
  sleep 0.3
  hand Press capture
  wait_for sh -c "[ \$(ls '$captures' 2>/dev/null | grep -c png) -ge 1 ]" || fail "an activation wrote no capture"
  same "$captures/capture-0001.png" "$work/one.png" || fail "the activation's capture is not grim's picture"
  echo "ok - a GlobalShortcuts activation captures to the next file"
  hand Press capture; hand Press capture; hand Press capture # held: the desktop repeats
  sleep 1
  [ "$(count)" -eq 1 ] || fail "a held shortcut captured $(count) times"
  hand Release capture
  hand Press capture
  wait_for sh -c "[ \$(ls '$captures' | grep -c png) -ge 2 ]" || fail "a new press after the release captured nothing"
  hand Release capture
  echo "ok - a held shortcut is one capture; the next press is the next"
  echo -n text | wl-copy
  hand Press clipboard
  wait_for sh -c 'wl-paste -n -t image/png 2>/dev/null | head -c 8 | grep -q PNG' || fail "the clipboard shortcut left no PNG"
  [ "$(count)" -eq 2 ] || fail "the clipboard shortcut wrote a file"
  echo "ok - the clipboard shortcut puts a PNG on the clipboard (wl-paste) and writes nothing"
  exit 0
fi

# Each refusal told for what it is: one the portal gave just now, and one it keeps on record.
declare -A said=([none]="데스크톱이 화면 캡처를 허용하지 않았습니다" [no]="거부한 기록이 있습니다")
for answer in none no; do
  "$fake_portal" --screenshot 2 --store "$answer" >"$work/portal.log" 2>&1 &
  pids+=($!)
  wait_for grep -q ready "$work/portal.log" || fail "the fake portal did not start"
  "$glintfold" 2>>"$work/tray.log" &
  pids+=($!)
  wait_for running || fail "the program did not start"
  sleep 0.5
  code=0
  "$glintfold" capture >"$work/out" 2>"$work/err" || code=$?
  [ "$code" -eq 1 ] || fail "a refused capture exited with $code"
  grep -q "${said[$answer]}" "$work/err" || fail "a refused capture said: $(cat "$work/err")"
  [ -z "$(ls "$captures" 2>/dev/null)" ] || fail "a refused capture wrote a file"
  wait_for sh -c 'swaymsg -t get_tree | grep -q "\"name\": \"Glintfold\""' || fail "no library window after the refusal"
  echo "ok - a refusing portal (store answer: $answer): the permission error, no file, the library window"
  kill "${pids[-1]}" "${pids[-2]}"
  wait_for sh -c '! dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.freedesktop.portal.Desktop | grep -q true'
  sleep 0.5
done
