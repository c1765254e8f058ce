#!/usr/bin/env bash
# Memory that comes back, under the 4K X server that with-xvfb.sh started: the library opened over 150
# 4K captures and scrolled to its end, every thumbnail drawn, then closed; the tray program left idle
# must hold no more than a tray program does (a generous bound over the 120 MiB it aims at).
# Usage: memory.sh PATH/TO/glintfold
set -euo pipefail
glintfold=$1
source "$(dirname "$0")/common.sh"
mkdir -p "$XDG_CONFIG_HOME/Glintfold" "$captures"
printf '[General]\ndidLaunchBefore=true\n' > "$XDG_CONFIG_HOME/Glintfold/Glintfold.conf"
convert -size 3840x2160 xc:white -fill black -pointsize 48 \
  -annotate +100+200 "A page of a book, captured at 4K" -annotate +100+400 "보관함의 한 쪽" "$work/page.png"
for i in $(seq -w 1 150); do cp "$work/page.png" "$captures/capture-0$i.png"; done
rss() { awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$1/status"; }

"$glintfold" --show-library 2>"$work/tray.log" &
pids+=($!)
app=$!
wait_for running || fail "the program did not start"
wait_for library_shown || fail "the library did not open"
xdotool search --name '^Glintfold$' windowactivate --sync 2>/dev/null || true
sleep 1
fresh=$(rss "$app")
# Through the grid with the wheel, over the window in the middle of the primary (right) monitor:
# every tile drawn on the way.
xdotool mousemove 2880 1080
for _ in $(seq 60); do xdotool click 5; sleep 0.1; done
sleep 2
open=$(rss "$app")
xdotool key ctrl+w
gone() { ! library_shown; }
wait_for gone || fail "Ctrl+W did not close the library"
sleep 3
idle=$(rss "$app")
echo "# resident: ${fresh} MiB with the library just opened, ${open} MiB with the library open over 150 4K captures, ${idle} MiB idle after closing it"
# What browsing took is given back: idle holds well under what the scrolled library held, and never
# more than a generous 200 MiB (the aim is 120; before the window went with its pictures it held 222).
# Not held against the first screen: under load its pictures may not all be drawn when it is measured.
[ "$idle" -le 200 ] && [ $((open - idle)) -ge $(((open - fresh) / 2)) ] ||
  fail "the tray program holds ${idle} MiB after the library closed (${open} MiB open, ${fresh} at its first screen)"
echo "ok - the library's memory comes back when it closes: ${idle} MiB idle (${open} MiB open)"
