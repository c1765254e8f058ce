#!/usr/bin/env bash
# The tray program reads its captures' text ahead, end to end, under the X server and session bus
# that with-xvfb.sh started: a capture of text in the folder, the program idling, then its text in
# the cache (per file content) and `glintfold search` answering from it.
# Usage: background-text.sh PATH/TO/glintfold PATH/TO/glintfold_write_settings
set -euo pipefail
glintfold=$1
write_settings=$2
source "$(dirname "$0")/common.sh"
export XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$XDG_CONFIG_HOME/Glintfold"
printf '[General]\ndidLaunchBefore=true\n' > "$XDG_CONFIG_HOME/Glintfold/Glintfold.conf"
"$write_settings" "$captures" png
mkdir -p "$captures"
convert -size 900x120 xc:white -font Noto-Sans-CJK-KR -pointsize 28 -fill black \
  -draw "text 30,70 '분기별 매출 보고서'" "$captures/capture-0001.png"

"$glintfold" 2>"$work/log" &
pids+=($!)
wait_for running || fail "the program did not start"
entries() { find "$XDG_CACHE_HOME/glintfold/text" -name '*.json' 2>/dev/null | wc -l; }
read_ahead() { [ "$(entries)" -ge 1 ]; }
for _ in $(seq 12); do wait_for read_ahead && break; done # up to a minute on a busy machine
read_ahead || fail "the running program read no capture's text ahead"
key=$(sha256sum "$captures/capture-0001.png" | cut -d' ' -f1)
ls "$XDG_CACHE_HOME"/glintfold/text/*/"$key.json" >/dev/null || fail "the entry is not named by the file's content"
echo "ok - the tray program reads a capture's text in the background, kept under the file's content"

kill "${pids[-1]}"
mv "$captures/capture-0001.png" "$captures/renamed.png"
found=$("$glintfold" search 보고서) || fail "search found nothing"
[ "$found" = renamed.png ] || fail "search printed '$found'"
echo "ok - glintfold search answers from what was read, after a rename"
