#!/usr/bin/env bash
# A searchable PDF of 100 recognised 3840x2160 screens of Korean and English text (made by
# tests/support/ocr_corpus.py from the installed translations and manual pages) against a plain export
# of the same pages, both through `glintfold export-pdf` in the same run: wall time, peak resident
# memory, size; then what a reader finds in it (pdftotext) and qpdf --check.
# The pages' text is read once beforehand (`glintfold search`), as the tray program reads it ahead.
# Then the first export of 50 pages never read, against the tesseract command line reading them.
# Usage: bench/searchable.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
glintfold="$build/src/glintfold"
[ -x "$glintfold" ] || { echo "build first"; exit 1; }
if [ ! -e /usr/share/tesseract-ocr/5/tessdata/Hangul.traineddata ]; then
  echo "the recogniser's models (tesseract-ocr-script-hang, tesseract-ocr-eng) are not installed: nothing to measure"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
distinct=4
mkdir -p "$work/pages" "$work/captures"
/usr/bin/python3 "$root/tests/support/ocr_corpus.py" "$work/corpus" --pages "$distinct" --scale 2 >/dev/null
for i in $(seq 1 "$distinct"); do cp "$work/corpus/page-$(printf %03d "$i").png" "$work/pages/capture-$(printf %04d "$i").png"; done
for i in $(seq 1 100); do
  cp "$work/pages/capture-$(printf %04d $(( (i - 1) % distinct + 1 ))).png" "$work/captures/capture-$(printf %04d "$i").png"
done
start=$(date +%s.%N)
"$glintfold" search 보관함 --from "$work/pages" >/dev/null || true
echo "reading the $distinct distinct pages' text beforehand: $(python3 -c "print(f'{$(date +%s.%N) - $start:.1f}')") s"

measure() { # output, switch: prints seconds and peak MiB
  /usr/bin/time -f '%e %M' -o "$work/time" "$glintfold" export-pdf "$2" --from "$work/captures" "$1" >/dev/null
  read -r secs kib < "$work/time"
  echo "$secs $((kib / 1024))"
}
# Warm the page cache for both alike.
cat "$work"/captures/* >/dev/null
# Alternating, three times each: the median of each.
for round in 1 2 3; do
  measure "$work/plain.pdf" --plain >> "$work/plain.times"
  measure "$work/searchable.pdf" --searchable >> "$work/searchable.times"
done
median() { sort -n "$1" | sed -n 2p; }
read -r tp mp < <(median "$work/plain.times")
read -r ts ms < <(median "$work/searchable.times")
sp=$(stat -c %s "$work/plain.pdf"); ss=$(stat -c %s "$work/searchable.pdf")
printf 'plain      %6.2f s %5d MiB peak %11d bytes\n' "$tp" "$mp" "$sp"
printf 'searchable %6.2f s %5d MiB peak %11d bytes  qpdf --check: %s\n' "$ts" "$ms" "$ss" \
  "$(qpdf --check "$work/searchable.pdf" >/dev/null 2>&1 && echo clean || echo FAILED)"
words=$(pdftotext -enc UTF-8 "$work/searchable.pdf" - | wc -w)
python3 -c "print(f'searchable vs plain: {$ts/$tp:.2f}x the time, {$ss/$sp:.3f}x the size, peak {$ms} MiB; {$words} words to find (targets: <= 1.5x, < 100 MB)')"

# The first searchable export of 50 pages that were never read (each page different), against the
# tesseract command line reading the same pages with the same models, two processes at a time (the
# export reads on both cores too).
unread=50
mkdir -p "$work/unread"
/usr/bin/python3 "$root/tests/support/ocr_corpus.py" "$work/corpus-unread" --pages "$unread" --scale 2 --seed 50 >/dev/null
for i in $(seq 1 "$unread"); do
  cp "$work/corpus-unread/page-$(printf %03d "$i").png" "$work/unread/capture-$(printf %04d "$i").png"
done
rm -rf "$XDG_CACHE_HOME"
start=$(date +%s.%N)
"$glintfold" export-pdf --searchable --from "$work/unread" "$work/first.pdf" >/dev/null
ours=$(python3 -c "print($(date +%s.%N) - $start)")
if command -v tesseract >/dev/null; then
  start=$(date +%s.%N)
  ls "$work"/unread/*.png | xargs -P 2 -I{} tesseract {} {} -l Hangul+eng --dpi 96 txt pdf >/dev/null 2>&1
  cli=$(python3 -c "print($(date +%s.%N) - $start)")
  python3 -c "print(f'first searchable export of $unread unread 4K pages: {$ours:.1f} s; tesseract reading them, 2 at a time: {$cli:.1f} s ({$ours/$cli:.2f}x)')"
else
  python3 -c "print(f'first searchable export of $unread unread 4K pages: {$ours:.1f} s; peer: the tesseract command is not installed (tesseract-ocr)')"
fi
