#!/usr/bin/env bash
# End to end on a real GNOME 43 Wayland session (tests/desktops/with-gnome.sh, nothing granted): the
# desktop's question "Allow Applications to Take Screenshots?" while a capture waits for it, a refusal
# in it and the refusal kept on record, each told as it is; then a grant, and captures that are the
# desktop's own screenshot, also with the library window open. Keys reach GNOME's dialog through
# mutter's remote desktop interface (gnome_keys.py), as from a keyboard.
# The session has no systemd user manager, so GNOME knows the program by no name (the empty id):
# GNOME 43 asks only about such a program, or about the focused one, and nothing can take the focus
# in a headless session.
# Usage: gnome.sh PATH/TO/glintfold PATH/TO/glintfold_write_settings PATH/TO/portal_screenshot.py
#        PATH/TO/gnome_keys.py
set -euo pipefail
glintfold=$1
write_settings=$2
portal_screenshot=$3
keys=$4
work=$GLINTFOLD_TEST_WORK
source "$(dirname "$0")/helpers.sh"
captures="$HOME/Pictures/Glintfold"
pids=()
cleanup() { stop_all; }
trap cleanup EXIT
count() { ls "$captures" 2>/dev/null | grep -c '\.png$' || true; }
escape=0xff1b tab=0xff09 enter=0xff0d
# GNOME's own screenshot once the screen has settled: two in a row, 4 s apart, agree (GNOME keeps the
# indicator of the key presses' remote desktop session for 3 s after the session ends).
reference() { # PATH
  "$portal_screenshot" "$1" || return 1
  for _ in $(seq 5); do
    sleep 4
    "$portal_screenshot" "$work/again.png" || return 1
    same "$1" "$work/again.png" && return 0
    mv "$work/again.png" "$1"
  done
  return 1
}
store() {
  gdbus call --session -d org.freedesktop.impl.portal.PermissionStore -o /org/freedesktop/impl/portal/PermissionStore \
    -m "org.freedesktop.impl.portal.PermissionStore.$1" "${@:2}"
}

"$write_settings" "$captures" png
# GNOME starts in the overview, whose dash lists every program with a window, for a moment also one
# whose window has just been hidden for the capture: leave it for the desktop, where users capture.
"$keys" $escape

# The question waits for the user, past any time-out; meanwhile the command says what is going on.
code=0
"$glintfold" capture >"$work/out" 2>"$work/err" &
capture=$!
asking() { grep -q '데스크톱에 뜬 질문에 답해 주세요' "$work/err"; }
wait_for asking || fail "nothing said that the desktop is asking: $(cat "$work/err")"
sleep 3 # the user reads the question
kill -0 "$capture" || fail "the capture gave up while the desktop's question was open"
"$keys" $escape # Deny
wait "$capture" || code=$?
[ "$code" -eq 1 ] || fail "a capture refused in the desktop's question exited with $code"
grep -q '질문에서 화면 캡처를 허용하지 않았습니다' "$work/err" || fail "a refusal in the question said: $(cat "$work/err")"
[ "$(count)" -eq 0 ] || fail "a refused capture wrote a file"
echo "ok - GNOME's question: the command says the desktop is asking, waits for the answer, and says the user refused"

code=0
"$glintfold" capture >"$work/out" 2>"$work/err" || code=$?
[ "$code" -eq 1 ] && grep -q '거부한 기록이 있습니다' "$work/err" || fail "a capture after the refusal said ($code): $(cat "$work/err")"
store Lookup screenshot screenshot | grep -q "'': \['no'\]" ||
  fail "GNOME kept no refusal for the program: $(store Lookup screenshot screenshot)"
echo "ok - the refusal GNOME keeps on record is told as such"

# Asked again (the banner's "다시 묻기" clears the record): allowed this time, through the running
# program, with its library window open.
store DeletePermission screenshot screenshot '' >/dev/null
"$glintfold" --show-library 2>>"$work/tray.log" &
pids+=($!)
program=$!
wait_for running || fail "the program did not start"
sleep 2
"$glintfold" capture >"$work/out" 2>"$work/err" &
capture=$!
sleep 3
kill -0 "$capture" || fail "the capture through the program did not wait for the question: $(cat "$work/err")"
"$keys" $tab $enter # Allow
wait "$capture" || fail "the capture allowed in the question failed: $(cat "$work/err")"
[ -f "$(cat "$work/out")" ] || fail "no capture file: $(cat "$work/out")"
echo "ok - allowed in the question, the capture through the running program is written"

# GNOME's own screenshot of the desktop without our window, then ours with the library window open.
kill "$program"
wait_for sh -c '! dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:io.glintfold.Glintfold | grep -q true'
sleep 1
# The top bar's clock may turn a minute between GNOME's picture and ours: ours must then equal
# GNOME's picture taken right after it instead (our window gone again for that one).
matches_desktop() { # CAPTURE [PID of the program to close first]
  same "$1" "$work/desktop.png" && return 0
  if [ -n "${2:-}" ]; then
    kill "$2"
    wait_for sh -c '! dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:io.glintfold.Glintfold | grep -q true'
  fi
  reference "$work/after.png" && same "$1" "$work/after.png"
}
reference "$work/desktop.png" || fail "GNOME's own screenshot failed or never settled"
out=$("$glintfold" capture) || fail "a capture on GNOME failed"
matches_desktop "$out" || fail "the capture differs from GNOME's own screenshot in $(differing "$out" "$work/desktop.png") pixels, within $(where_different "$out" "$work/desktop.png")"
"$glintfold" --show-library 2>>"$work/tray.log" &
pids+=($!)
program=$!
wait_for running || fail "the program did not start again"
sleep 2
out=$("$glintfold" capture) || fail "a capture with the library window open failed"
matches_desktop "$out" "$program" ||
  fail "with the library window open, the capture differs from GNOME's screenshot without it in $(differing "$out" "$work/desktop.png") pixels, within $(where_different "$out" "$work/desktop.png")"
echo "ok - captures on GNOME are GNOME's own screenshot, our library window left out"

# The region overlay shows the screen it stands for, frozen and dimmed (GNOME offers no screen
# copies: its picture comes through the screenshot portal), not a grey sheet.
"$write_settings" "$captures" png region
kill "$program" 2>/dev/null || true
wait_for sh -c '! dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:io.glintfold.Glintfold | grep -q true'
"$glintfold" 2>>"$work/tray.log" &
pids+=($!)
wait_for running || fail "the program did not start for the overlay"
"$glintfold" capture >/dev/null 2>&1 || true # region mode without a region: the overlay opens
overlay_frozen() {
  "$portal_screenshot" "$work/overlay.png" >/dev/null 2>&1 || return 1
  dimmed_like "$work/desktop.png" "$work/overlay.png"
}
wait_for overlay_frozen || fail "the overlay does not show the screen dimmed (see $work/overlay.png)"
echo "ok - on GNOME the region overlay shows the frozen screen, dimmed"
