#!/usr/bin/env bash
# End to end on a real KDE Plasma 5.27 Wayland session (tests/desktops/with-kde.sh): captures through
# the desktop's screenshot portal against its own picture, also with the library window open; the
# clipboard; and the global shortcuts, which KWin binds and a key press (KWin's fake input) fires.
# Usage: kde.sh PATH/TO/glintfold PATH/TO/glintfold_write_settings PATH/TO/glintfold_picture_window
#        PATH/TO/portal_screenshot.py PATH/TO/fake_systemd.py
set -euo pipefail
glintfold=$1
write_settings=$2
picture_window=$3
portal_screenshot=$4
fake_systemd=$5
work=$GLINTFOLD_TEST_WORK
source "$(dirname "$0")/helpers.sh"
captures="$HOME/Pictures/Glintfold"
pids=()
cleanup() { stop_all; }
trap cleanup EXIT
count() { ls "$captures" 2>/dev/null | grep -c '\.png$' || true; }
has() { [ "$(count)" -ge "$1" ]; }

# KWin answers a screenshot of an empty workspace with "cancelled": another program's window first.
convert -size 900x600 plasma:red-yellow -seed 9 "$work/neighbour.png"
"$picture_window" Neighbour "$work/neighbour.png" 2>>"$work/neighbour.log" &
pids+=($!)
sleep 2
"$write_settings" "$captures" png
out=$("$glintfold" capture) || fail "glintfold capture on KDE failed"
"$portal_screenshot" "$work/desktop.png" || fail "the desktop's own screenshot failed ($?)"
same "$out" "$work/desktop.png" || fail "the capture differs from KDE's own screenshot in $(differing "$out" "$work/desktop.png") pixels"
echo "ok - glintfold capture on KDE: exactly the desktop's own screenshot"

wl-copy --clear 2>/dev/null || true
"$glintfold" capture --clipboard >/dev/null || fail "capture --clipboard on KDE failed"
wait_for sh -c 'wl-paste -n -t image/png 2>/dev/null | head -c 8 | grep -q PNG' || fail "no PNG on KDE's clipboard"
wl-paste -n -t image/png >"$work/clip.png"
same "$work/clip.png" "$work/desktop.png" || fail "the clipboard holds another picture"
echo "ok - capture --clipboard on KDE fills the clipboard (wl-paste reads the picture)"

# The running program, started as from a terminal: it enters a scope of its own (the fake systemd
# moves it, as systemd would), so that the portal knows it by its application id.
"$fake_systemd" ${GLINTFOLD_TEST_CGROUPS:+$(for c in $GLINTFOLD_TEST_CGROUPS; do printf -- '--cgroup %s ' "$c"; done)} \
  >"$work/systemd.log" 2>&1 &
pids+=($!)
wait_for grep -q ready "$work/systemd.log" || fail "the fake systemd did not start"
"$glintfold" --show-library 2>>"$work/tray.log" &
pids+=($!)
program=$!
wait_for running || fail "the program did not start"
if [ -n "${GLINTFOLD_TEST_CGROUPS:-}" ]; then
  wait_for grep -q 'app-io.glintfold.Glintfold-' "/proc/$program/cgroup" || fail "the program did not enter a scope: $(cat "/proc/$program/cgroup")"
  wait_for grep -q 'app_id:  "io.glintfold.Glintfold"' "$work/portal-kde.log" || fail "the KDE portal did not learn our application id"
  echo "ok - started from a terminal, the program enters app-io.glintfold.Glintfold-PID.scope and the portal knows its id"
fi
out=$("$glintfold" capture) || fail "glintfold capture through the running program failed"
same "$out" "$work/desktop.png" || fail "with the library window open, the capture differs from the desktop without it in $(differing "$out" "$work/desktop.png") pixels"
echo "ok - with the library window open, the capture is the desktop without it"

# F1, bound by KWin through the GlobalShortcuts portal, pressed through KWin's fake input.
# KWin registers the binding a moment after the portal has answered; on a busy machine that moment
# can be long, so an unanswered press is tried again (a few times at most).
before=$(count)
for press in 1 2 3 4; do
  "$GLINTFOLD_KDE_FAKE_KEY" 59 >/dev/null || fail "no key could be pressed"
  for _ in $(seq 50); do has $((before + 1)) && break 2; sleep 0.1; done
done
has $((before + 1)) || fail "F1, bound through the portal, captured nothing in 4 presses: $(grep -i shortcut "$work/portal-kde.log" | tail -5)"
echo "ok - KDE binds F1 through the GlobalShortcuts portal, and a press captures"

# The second day: the program quits and starts again (a restart; a new login with the same home is
# the same to the desktop). F1 is still bound to it, with one entry in KDE's shortcut settings, and
# the start asks nothing of the user (a bind would open the desktop's shortcut settings).
kill "$program"
wait "$program" 2>/dev/null || true
binds_before=$(grep -c 'BindShortcuts\|bindShortcuts' "$work/portal-kde.log" || true)
"$glintfold" 2>>"$work/tray2.log" &
pids+=($!)
program=$!
wait_for running || fail "the program did not start again"
before=$(count)
for press in 1 2 3 4; do
  "$GLINTFOLD_KDE_FAKE_KEY" 59 >/dev/null || fail "no key could be pressed"
  for _ in $(seq 50); do has $((before + 1)) && break 2; sleep 0.1; done
done
has $((before + 1)) || fail "after a restart F1 captured nothing in 4 presses: $(grep -i shortcut "$work/portal-kde.log" | tail -5)"
components=$(grep -c '^\[io\.glintfold\.Glintfold' "$XDG_CONFIG_HOME/kglobalshortcutsrc" || true)
[ "$components" -eq 1 ] || fail "KDE's shortcut settings list $components entries for Glintfold: $(grep '^\[' "$XDG_CONFIG_HOME/kglobalshortcutsrc")"
binds_after=$(grep -c 'BindShortcuts\|bindShortcuts' "$work/portal-kde.log" || true)
[ "$binds_after" -eq "$binds_before" ] || fail "the second start bound the keys again (the desktop's settings open): $(grep -i bind "$work/portal-kde.log" | tail -3)"
echo "ok - after a restart F1 still captures, with one entry in KDE's shortcut settings and nothing asked"

# The region overlay shows the screen it stands for, frozen and dimmed (KWin offers no screen
# copies: its picture comes through the screenshot portal), not a grey sheet.
"$write_settings" "$captures" png region
kill "$program"
wait "$program" 2>/dev/null || true
"$glintfold" 2>>"$work/tray3.log" &
pids+=($!)
program=$!
wait_for running || fail "the program did not start a third time"
"$glintfold" capture >/dev/null 2>&1 || true # region mode without a region: the overlay opens
# The overlay as the screen shows it: the desktop's picture under 45 % black, away from the
# instruction at the top.
overlay_frozen() {
  "$portal_screenshot" "$work/overlay.png" >/dev/null 2>&1 || return 1
  dimmed_like "$work/desktop.png" "$work/overlay.png"
}
wait_for overlay_frozen || fail "the overlay does not show the screen dimmed (see $work/overlay.png)"
"$GLINTFOLD_KDE_FAKE_KEY" 1 >/dev/null || true # Escape
echo "ok - on KDE the region overlay shows the frozen screen, dimmed"
