#!/usr/bin/env bash
# The tray comes and goes, end to end, under the X server and session bus that with-xvfb.sh started:
# started with no tray the program shows its mini window; a StatusNotifierItem host (a real watcher and
# a real GTK host) started later gets the icon, and activating it opens the library; an X11 (XEmbed)
# tray started later gets the icon too, and a left click on it opens the library.
# Usage: tray-host.sh PATH/TO/glintfold
set -euo pipefail
glintfold=$1
source "$(dirname "$0")/common.sh"
mkdir -p "$XDG_CONFIG_HOME/Glintfold"
printf '[General]\ndidLaunchBefore=true\n' > "$XDG_CONFIG_HOME/Glintfold/Glintfold.conf" # no library at start

close_library() {
  local id
  for id in $(xwininfo -root -tree | awk 'index($0, "\"Glintfold\": (\"glintfold\"") {print $1}'); do
    xwininfo -id "$id" | grep -q 'Width: 1040' && xdotool windowunmap "$id"
  done
  return 0
}

"$glintfold" 2>"$work/log" &
pids+=($!)
program=$!
wait_for running || fail "the program did not start"
wait_for mini_shown || fail "with no tray the program showed no mini window: $(glintfold_windows | tr '\n' ' ')"
library_shown && fail "with no tray the library opened although this is not the first launch"
grep -q '시스템 트레이가 없어 미니 창을 띄웁니다' "$work/log" || fail "no word on standard error: $(cat "$work/log")"
echo "ok - with no tray the mini window is the program's surface, and standard error says why"

# Started with the settings only: closing them leaves the mini window behind, not an invisible program.
kill "$program"
gone() { ! running; }
wait_for gone || fail "the program did not quit on SIGTERM"
"$glintfold" --show-settings 2>"$work/settings.log" &
pids+=($!)
program=$!
wait_for viewable "Glintfold 설정" || fail "--show-settings showed no settings window"
mini_shown && fail "the mini window opened beside the settings"
# Standard error says what happens, not that a mini window is shown now.
grep -q '시스템 트레이가 없어, 창을 닫으면 미니 창이 남습니다' "$work/settings.log" &&
  ! grep -q '미니 창을 띄웁니다' "$work/settings.log" || fail "standard error said: $(cat "$work/settings.log")"
settings=$(window_of "Glintfold 설정")
xdotool windowmove "$settings" 0 0
sleep 0.5
xdotool mousemove 500 12 click 1 # empty form space: the window takes the keyboard
sleep 0.3
xdotool key ctrl+w
wait_for mini_shown || fail "closing the settings left no window: $(glintfold_windows | tr '\n' ' ')"
running || fail "closing the settings quit the program"
echo "ok - with no tray, closing the settings of a --show-settings start leaves the mini window"

# A StatusNotifierItem host appears: the watcher, then a GTK host that registers with it.
status-notifier-watcher >"$work/watcher.log" 2>&1 &
pids+=($!)
gtk-sni-tray-standalone >"$work/host.log" 2>&1 &
pids+=($!)
items() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null | awk -F'"' '/string/ {print $2}'
}
registered() { [ -n "$(items)" ]; }
for _ in 1 2 3; do wait_for registered && break; done # a 15 s allowance: the host starts slowly
registered || fail "no status item reached the tray host that started after the program"
item=$(items | head -n 1)
echo "ok - a tray host that starts after the program gets the status icon ($item)"

library_shown && fail "the library was open before the icon was activated"
dbus-send --session --type=method_call --dest="${item%%/*}" /StatusNotifierItem \
  org.kde.StatusNotifierItem.Activate int32:10 int32:10
wait_for library_shown || fail "activating the status icon did not open the library"
echo "ok - activating the status icon (a left click in the tray) opens the library"
close_library

# A host that draws no menus (swaybar) asks the item for its menu: the menu opens.
# Our visible pop-up windows (override-redirect: the menus).
menu_windows() {
  local id n=0
  for id in $(xdotool search --onlyvisible --classname glintfold 2>/dev/null || true); do
    xwininfo -id "$id" | grep -q 'Override Redirect State: yes' && n=$((n + 1))
  done
  echo "$n"
}
before_menu=$(menu_windows)
dbus-send --session --type=method_call --dest="${item%%/*}" /StatusNotifierItem \
  org.kde.StatusNotifierItem.ContextMenu int32:10 int32:10
menu_open() { [ "$(menu_windows)" -gt "$before_menu" ]; }
wait_for menu_open || fail "ContextMenu on the status icon opened no menu"
xdotool key Escape
echo "ok - a host that asks for the menu (ContextMenu) gets it"
kill "${pids[-1]}" "${pids[-2]}" "$program"
wait "$program" 2>/dev/null || true

# An X11 tray appears after the program: the icon is embedded in it, and a left click opens the library.
"$glintfold" 2>"$work/log2" &
pids+=($!)
wait_for running || fail "the program did not start a second time"
wait_for mini_shown || fail "with no tray the second start showed no mini window"
trayer --edge top --align right --widthtype request --height 32 --SetDockType true >"$work/trayer.log" 2>&1 &
pids+=($!)
wait_for icon_in_trayer >/dev/null || fail "the X11 tray that started later holds no icon"
echo "ok - an X11 tray that starts after the program gets the icon"
close_library
library_shown && fail "the library was open before the click"
read -r x y w h < <(geometry_of "$(icon_in_trayer)")
ix=$((x + w / 2)) iy=$((y + h / 2))
# The icon takes clicks once the tray has finished embedding it, a moment after it is reparented.
clicked() { xdotool mousemove "$ix" "$iy" click 1; sleep 0.5; library_shown; }
wait_for clicked || fail "a left click on the X11 tray icon did not open the library"
echo "ok - a left click on the X11 tray icon opens the library"
