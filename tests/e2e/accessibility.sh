#!/usr/bin/env bash
# What a screen reader reads of the windows, under the X server and session bus that with-xvfb.sh
# started: the accessibility bus of at-spi2-core (the one Orca reads), and the tree of the running
# program as tests/support/atspi_tree.py prints it. The grid is a list of selectable captures named
# by file and place; a click and the keyboard change what it reports as selected; the settings name
# every control by its label, and the capture range is a pair of radio buttons.
# Usage: accessibility.sh PATH/TO/glintfold PATH/TO/atspi_tree.py
set -euo pipefail
glintfold=$1
tree=$2
source "$(dirname "$0")/common.sh"
mkdir -p "$captures"
for i in 1 2 3; do convert -size 640x400 "xc:gray$((i * 25))" "$captures/capture-000$i.png"; done

/usr/libexec/at-spi-bus-launcher --launch-immediately 2>>"$work/a11y.log" &
pids+=($!)
a11y_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
wait_for a11y_bus || fail "the accessibility bus did not start"
# A desktop turns this on when a screen reader runs; here nobody runs one.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

"$glintfold" --show-library 2>>"$work/log" &
pids+=($!)
wait_for running || fail "the program did not start"
wait_for viewable Glintfold || fail "no library window"
read_tree() { /usr/bin/python3 "$tree" Glintfold >"$work/tree" 2>>"$work/a11y.log"; }
# Fields of the lines of one role: "role<TAB>name<TAB>states<TAB>centre".
lines_of() { awk -F'\t' -v role="$1" '$2 == role {print $2 "\t" $3 "\t" $4 "\t" $5}' "$work/tree"; }
item() { lines_of "list item" | awk -F'\t' -v name="$1" '$2 == name'; }
has_state() { item "$1" | awk -F'\t' '{print $3}' | tr ',' '\n' | grep -qx "$2"; }
grid_read() { read_tree && [ "$(lines_of "list item" | wc -l)" -eq 3 ]; }
wait_for grid_read || fail "no three list items in the tree: $(cat "$work/tree")"

lines_of list | grep -q $'^list\t캡처 3장\t' || fail "the grid is no list named by its captures: $(lines_of list)"
for i in 1 2 3; do
  name="capture-000$i.png, $i / 3"
  [ -n "$(item "$name")" ] || fail "no capture named '$name': $(lines_of "list item")"
  has_state "$name" selectable || fail "'$name' is not selectable"
  ! has_state "$name" selected || fail "'$name' is selected before anything was chosen"
done
echo "ok - the grid is a list of three selectable captures, each named by its file and place"

# A click selects: the tree says so.
centre=$(item "capture-0002.png, 2 / 3" | awk -F'\t' '{print $4}')
xdotool mousemove "${centre%,*}" "${centre#*,}" click 1
selected_two() { read_tree && has_state "capture-0002.png, 2 / 3" selected; }
wait_for selected_two || fail "the clicked capture is not reported selected: $(lines_of "list item")"
! has_state "capture-0001.png, 1 / 3" selected || fail "another capture is reported selected"
echo "ok - a click on a capture makes it \"selected\" for a screen reader"

# The keyboard moves the selection, and the focus with it.
xdotool key Right
selected_three() {
  read_tree && has_state "capture-0003.png, 3 / 3" selected && has_state "capture-0003.png, 3 / 3" focused
}
wait_for selected_three || fail "→ did not select and focus the next capture: $(lines_of "list item")"
! has_state "capture-0002.png, 2 / 3" selected || fail "the capture left behind is still selected"
echo "ok - → selects the next capture and the focus is on it"

# The settings: each control named by its row; the capture range as radio buttons, one checked.
"$glintfold" --show-settings 2>>"$work/log" || fail "--show-settings did not reach the running program"
settings_read() { read_tree && lines_of "radio button" | grep -q $'\t지정 영역\t'; }
wait_for settings_read || fail "no capture range radio buttons in the tree: $(cat "$work/tree")"
radio() { lines_of "radio button" | awk -F'\t' -v name="$1" '$2 == name {print $3}' | tr ',' '\n'; }
radio "전체 화면" | grep -qx checked || fail "\"전체 화면\" is not reported checked"
! radio "지정 영역" | grep -qx checked || fail "\"지정 영역\" is reported checked"
for control in "combo box"$'\t'"이미지 형식" "combo box"$'\t'"페이지 크기" "check box"$'\t'"셔터 소리 재생" \
               "check box"$'\t'"로그인할 때 시작" "push button"$'\t'"단축키, F1"; do
  grep -qF -- "$control"$'\t' "$work/tree" || fail "no ${control%%$'\t'*} named \"${control#*$'\t'}\": $(grep -E 'combo box|check box|push button' "$work/tree")"
done
echo "ok - the settings name their controls by their labels, and the capture range is a pair of radio buttons"
