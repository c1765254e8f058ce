#!/usr/bin/env bash
# `glintfold capture --clipboard` runs that overlap, as a key bound to the command and pressed quickly,
# under the 4K X server that with-xvfb.sh started: one keeper is left, holding the newest picture, and
# it goes once another program takes the clipboard.
# Usage: clipboard-keepers.sh PATH/TO/glintfold
set -euo pipefail
glintfold=$1
source "$(dirname "$0")/common.sh"
clip_png() { xclip -selection clipboard -t image/png -o >"$work/clip.png" 2>/dev/null && [ "$(head -c 4 "$work/clip.png" | tail -c 3)" = PNG ]; }
keepers() { clipboard_servers | wc -l; }

xsetroot -solid '#204060'
echo -n text | xclip -selection clipboard
runs=()
for _ in $(seq 20); do
  "$glintfold" capture --clipboard 2>>"$work/runs.log" &
  runs+=($!)
  sleep 0.04
done
for r in "${runs[@]}"; do wait "$r" || fail "an overlapping capture --clipboard failed: $(tail -1 "$work/runs.log")"; done
one() { [ "$(keepers)" -eq 1 ]; }
wait_for one || fail "$(keepers) clipboard keepers after 20 overlapping runs"
clip_png || fail "no PNG on the clipboard after 20 overlapping runs"
echo "ok - 20 overlapping capture --clipboard runs leave one keeper, with a PNG on the clipboard"
echo -n other | xclip -selection clipboard
none() { [ "$(keepers)" -eq 0 ]; }
wait_for none || fail "$(keepers) clipboard keepers stayed after another program took the clipboard"
echo "ok - the keeper goes when another program takes the clipboard"
