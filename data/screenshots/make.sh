#!/usr/bin/env bash
# The screenshots the AppStream metadata names, taken of the program as it runs: the library over
# sixteen captures of screens made from installed translations and manual pages, and one of them large,
# under a 1920x1080 X server of their own.
# Usage: data/screenshots/make.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
if [ -z "${GLINTFOLD_SCREENSHOTS_INNER:-}" ]; then
  export GLINTFOLD_SCREENSHOTS_INNER=1 GLINTFOLD_XVFB_SIZE=1920x1080 GLINTFOLD_XVFB_MONITORS=0
  exec "$root/tests/support/with-xvfb.sh" "$0" "$build"
fi
source "$root/tests/e2e/common.sh"
out=$root/data/screenshots
mkdir -p "$captures" "$XDG_CONFIG_HOME/Glintfold"
printf '[General]\ndidLaunchBefore=true\n' > "$XDG_CONFIG_HOME/Glintfold/Glintfold.conf"
/usr/bin/python3 "$root/tests/support/ocr_corpus.py" "$work/corpus" --pages 16 --scale 1 --seed 16 >/dev/null
for i in $(seq 1 16); do
  mv "$work/corpus/page-$(printf %03d "$i").png" "$captures/capture-$(printf %04d "$i").png"
done
shoot() { # window name, file
  local id
  id=$(window_of "$1")
  [ -n "$id" ] || fail "no window $1"
  sleep 1.5 # thumbnails drawn
  import -window "$id" "$out/$2"
  echo "$out/$2: $(identify -format '%wx%h' "$out/$2")"
}
"$build/src/glintfold" --show-library 2>"$work/app.log" &
pids+=($!)
wait_for library_shown || fail "the library did not open"
shoot Glintfold library.png
# The second capture, large (a double click on its tile).
library=$(window_of Glintfold)
xdotool mousemove --window "$library" 392 165 click --repeat 2 --delay 80 1
shoot Glintfold preview.png
