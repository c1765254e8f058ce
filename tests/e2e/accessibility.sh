#!/usr/bin/env bash
# What a screen reader reads of the windows, under the X server and session bus that with-xvfb.sh
# started: the accessibility bus of at-spi2-core (the one Orca reads), the tree of the running
# program as tests/support/atspi_tree.py prints it, and the events it sends as
# tests/support/atspi_events.py hears them. The grid is a list of every capture (not only those on
# screen), each selectable and named by file and place; each move of the keyboard is heard as the
# focus reaching the capture and its selection changing; the settings name every control by its
# label, and the capture range is a pair of radio buttons.
# Usage: accessibility.sh PATH/TO/glintfold PATH/TO/atspi_tree.py PATH/TO/atspi_events.py PATH/TO/atspi_do.py
set -euo pipefail
glintfold=$1
tree=$2
events=$3
act=$4
source "$(dirname "$0")/common.sh"
mkdir -p "$captures"
# More than fit in the window: the view makes delegates only for a screenful or two.
total=40
for i in $(seq 1 $total); do convert -size 640x400 "xc:gray$((i * 2))" "$captures/$(printf capture-%04d.png "$i")"; done
spoken() { printf 'capture-%04d.png, %d / %d' "$1" "$1" "$total"; }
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
# Fields of the lines of one role: "role<TAB>name<TAB>states<TAB>centre<TAB>index in parent<TAB>description".
lines_of() { awk -F'\t' -v role="$1" '$2 == role {print $2 "\t" $3 "\t" $4 "\t" $5 "\t" $6 "\t" $7}' "$work/tree"; }
# The description of the object of a role and name.
description_of() { lines_of "$1" | awk -F'\t' -v name="$2" '$2 == name {print $6; exit}'; }
item() { lines_of "list item" | awk -F'\t' -v name="$1" '$2 == name'; }
has_state() { item "$1" | awk -F'\t' '{print $3}' | tr ',' '\n' | grep -qx "$2"; }
grid_read() { read_tree && [ "$(lines_of "list item" | wc -l)" -eq $total ]; }
wait_for grid_read || fail "not $total list items in the tree: $(lines_of "list item" | wc -l) of them"

lines_of list | grep -q $'^list\t캡처 '$total$'장\t' || fail "the grid is no list named by its captures: $(lines_of list)"
for i in $(seq 1 $total); do
  name=$(spoken "$i")
  [ -n "$(item "$name")" ] || fail "no capture named '$name': $(lines_of "list item")"
  [ "$(item "$name" | awk -F'\t' '{print $5}')" = $((i - 1)) ] || fail "'$name' is not child $((i - 1)) of the list: $(item "$name")"
  has_state "$name" selectable || fail "'$name' is not selectable"
  ! has_state "$name" selected || fail "'$name' is selected before anything was chosen"
done
! has_state "$(spoken $total)" showing || fail "the last capture, out of sight, is reported showing"
echo "ok - the grid is a list of all $total captures, in order, each selectable and named by its file and place"

# Buttons are named by what they show, their help (a shortcut) the description; the folder button
# says what it is for, a pop-up choice what is chosen.
[ "$(description_of "push button" "전체 ${total}장 PDF로 내보내기")" = "현재 순서대로 PDF 만들기 (Ctrl+E)" ] ||
  fail "the export button is not named by its text: $(lines_of "push button" | grep PDF)"
[ "$(description_of "push button" "캡처 폴더: Glintfold")" = "캡처가 쌓이는 폴더: $captures" ] ||
  fail "the folder button does not say what it is: $(lines_of "push button" | grep -i 폴더)"
[ "$(description_of "combo box" "PDF 페이지 크기")" = "선택: 이미지 크기 그대로" ] ||
  fail "the page size choice does not tell what is chosen: $(lines_of "combo box")"
echo "ok - buttons are named by their text, the folder button by its purpose, a choice tells its value"

# From here on what a screen reader hears as the user works.
listen_log="$work/events"
/usr/bin/python3 "$events" Glintfold >"$listen_log" 2>>"$work/a11y.log" &
pids+=($!)
listening() { grep -qx ready "$listen_log"; }
wait_for listening || fail "the event listener did not start"
heard() { grep -qF -- "$1"$'\t'"$2"$'\t'"list item"$'\t'"$3" "$listen_log"; }
since() { : >"$listen_log"; }

# A click selects: the tree says so, and the screen reader hears it.
centre=$(item "$(spoken 2)" | awk -F'\t' '{print $4}')
xdotool mousemove "${centre%,*}" "${centre#*,}" click 1
selected_two() { read_tree && has_state "$(spoken 2)" selected; }
wait_for selected_two || fail "the clicked capture is not reported selected: $(lines_of "list item")"
! has_state "$(spoken 1)" selected || fail "another capture is reported selected"
wait_for heard object:state-changed:selected 1 "$(spoken 2)" || fail "no selection heard on a click: $(cat "$listen_log")"
echo "ok - a click on a capture makes it \"selected\" for a screen reader, and it hears so"

# Each move of the keyboard: the focus reaches the capture, straight from the one left (never the
# list in between), and the selection moves with it.
check_move() { # key, capture reached, capture left
  since
  xdotool key "$1"
  wait_for heard object:state-changed:focused 1 "$(spoken "$2")" || fail "$1: no focus heard on capture $2: $(cat "$listen_log")"
  wait_for heard object:state-changed:selected 1 "$(spoken "$2")" || fail "$1: capture $2 not heard selected: $(cat "$listen_log")"
  ! grep -q $'^object:state-changed:focused\t1\tlist\t' "$listen_log" || fail "$1: the focus passed through the list: $(cat "$listen_log")"
  if [ -n "${3:-}" ]; then
    wait_for heard object:state-changed:selected 0 "$(spoken "$3")" || fail "$1: capture $3 not heard deselected: $(cat "$listen_log")"
  fi
}
check_move Right 3 2
check_move Down 7 3    # four columns in the library's 1040-point window
check_move End $total
check_move Home 1
check_move shift+Right 2
wait_for heard object:state-changed:selected 1 "$(spoken 2)" || fail "shift+→ did not add capture 2"
read_tree
has_state "$(spoken 1)" selected || fail "shift+→ dropped capture 1 from the selection"
[ "$(lines_of "list item" | awk -F'\t' '{print $3}' | tr ',' '\n' | grep -cx focused)" -eq 1 ] ||
  fail "not exactly one capture reported focused: $(lines_of "list item" | grep focused)"
has_state "$(spoken 2)" focused || fail "the focused capture is not the one the keyboard is on"
echo "ok - each move is heard as the focus reaching the capture and its selection, and one capture has the focus"

# Leaving the grid and coming back announces the capture the keyboard was on, not the first one.
check_move End $total
since
xdotool key Tab
focus_left() { grep -q $'^object:state-changed:focused\t1\t' "$listen_log"; }
wait_for focus_left || fail "Tab did not take the focus out of the grid: $(cat "$listen_log")"
since
xdotool key shift+Tab
wait_for heard object:state-changed:focused 1 "$(spoken $total)" || fail "back in the grid, capture $total not heard: $(cat "$listen_log")"
! heard object:state-changed:focused 1 "$(spoken 1)" || fail "back in the grid, capture 1 was announced"
echo "ok - coming back into the grid announces the capture the keyboard was on"


# The large preview: the picture and the line over it are there to be read.
xdotool key Return # on capture $total, where the keyboard is
last=$(printf capture-%04d.png $total)
preview_read() { read_tree && lines_of image | grep -q $'^image\t'"$last"$'\t'; }
wait_for preview_read || fail "the preview's picture is not in the tree: $(grep -E 'image|label' "$work/tree")"
lines_of label | grep -q $'^label\t'"$total / $total $last"$'\t' ||
  fail "the preview's place and name are not read: $(lines_of label)"
xdotool key Escape
echo "ok - the preview's picture and its place are read"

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

# The settings' sections are headings; the save folder is read in full, and the buttons beside the
# values say what they change.
for heading in 캡처 "캡처한 직후" 저장 PDF; do
  lines_of heading | grep -q $'^heading\t'"$heading"$'\t' || fail "no heading \"$heading\": $(lines_of heading)"
done
lines_of label | grep -q $'^label\t'"$captures"$'\t' || fail "the save folder's path is not read: $(lines_of label)"
[ "$(description_of "push button" "변경…")" = "저장 폴더를 바꿉니다. 지금: $captures" ] ||
  fail "\"변경…\" does not say what it changes: $(lines_of "push button" | grep 변경)"
description_of "push button" "새 폴더…" | grep -q "캡처 폴더" || fail "\"새 폴더…\" does not say what it makes"
[ "$(description_of "combo box" "이미지 형식")" = "선택: PNG (무손실)" ] ||
  fail "the image format does not tell what is chosen: $(lines_of "combo box")"
echo "ok - the settings read as sections, with the save folder and what each button changes"

# A pop-up choice can be opened as a button is pressed, by a screen reader or a switch device.
/usr/bin/python3 "$act" Glintfold "combo box" "이미지 형식" Press >"$work/actions" 2>>"$work/a11y.log" ||
  fail "the image format choice has no Press action: $(cat "$work/actions")"
combo_open() { read_tree && lines_of "combo box" | awk -F'\t' '$2 == "이미지 형식" {print $3}' | tr ',' '\n' | grep -qx expanded; }
wait_for combo_open || fail "Press did not open the choice's list: $(lines_of "combo box")"
xdotool key Escape
echo "ok - a pop-up choice opens by its Press action and says it is expanded"
