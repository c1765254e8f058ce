# Shared by the X11 end-to-end scripts (sourced): a private home, runtime folder and capture folder for
# this run, the programs started in the background stopped at the end, and small helpers.
source "$(dirname "${BASH_SOURCE[0]}")/helpers.sh"
work=$(mktemp -d)
pids=()
cleanup() {
  stop_all
  rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/run" XDG_PICTURES_DIR="$work/home/Pictures"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
captures="$HOME/Pictures/Glintfold"
# The process ids of this display's clipboard servers.
clipboard_servers() {
  local p
  for p in $(pgrep -f -- '--serve-clipboar[d]$'); do
    tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && echo "$p"
  done
  return 0
}
count() { ls "$captures" 2>/dev/null | grep -c '\.png$' || true; }
has() { [ "$(count)" -ge "$1" ]; }
# Our windows carry the class "glintfold" (Qt's own helper windows of the same name carry none).
window_of() { xwininfo -root -tree | awk -v name="\"$1\": (\"glintfold\"" 'index($0, name) {print $1; exit}'; }
viewable() { local id; id=$(window_of "$1"); [ -n "$id" ] && xwininfo -id "$id" | grep -q 'Map State: IsViewable'; }
# Every viewable window named "Glintfold" (the library, the mini window, a tray icon), as "WIDTHxHEIGHT"
# lines; the library is 1040 x 680 and the mini window 378 wide.
glintfold_windows() {
  local id
  for id in $(xwininfo -root -tree | awk 'index($0, "\"Glintfold\": (\"glintfold\"") {print $1}'); do
    xwininfo -id "$id" | awk '/Map State: IsViewable/ {v=1} /Width:/ {w=$2} /Height:/ {h=$2} END {if (v) print w "x" h}'
  done
}
library_shown() { glintfold_windows | grep -qx 1040x680; }
mini_shown() { glintfold_windows | grep -q '^378x'; }
# Our icon's window in trayer's panel, once the tray has embedded it (fails before).
icon_in_trayer() {
  local panel
  panel=$(xwininfo -root -tree | awk '/\("panel" "trayer"\)/ {print $1; exit}')
  [ -n "$panel" ] && xwininfo -id "$panel" -tree | awk 'index($0, "\"Glintfold\": (\"glintfold\"") {print $1; exit}' | grep .
}
# A window's place and size on the screen: "X Y WIDTH HEIGHT".
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
