#!/usr/bin/env bash
# 100 (and, with "1000", also 1,000) 3840x2160 captures, mostly PNG with a few JPEGs, exported to one
# PDF by Glintfold and by img2pdf in the same run: wall time, peak resident memory and output size.
# Usage: bench/pdf.sh [build-dir] [1000]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
counts=(100)
if [ "${2:-}" = "1000" ]; then counts+=(1000); fi
ours="$build/bench/bench_pdf_export"
[ -x "$ours" ] || { echo "build first: $ours is missing"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fixture=${TMPDIR:-/tmp}/glintfold-bench-desktop.png
if [ ! -f "$fixture" ]; then
  sh "$root/tests/support/make-desktop.sh" "$fixture"
fi
convert "$fixture" -quality 90 "$work/desktop.jpg"

measure() { # label, command...: prints seconds and peak MiB
  local label=$1; shift
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null
  read -r secs kib < "$work/time"
  echo "$secs $((kib / 1024))"
}

for n in "${counts[@]}"; do
  dir="$work/$n"; mkdir -p "$dir"
  for i in $(seq -w 1 "$n"); do
    if [ $((10#$i % 25)) -eq 0 ]; then cp "$work/desktop.jpg" "$dir/capture-$i.jpg"; else cp "$fixture" "$dir/capture-$i.png"; fi
  done
  files=$(ls "$dir"/capture-*)
  echo "== $n pages (3840x2160, $(ls "$dir"/*.jpg | wc -l) of them JPEG) =="
  read -r t1 m1 < <(measure glintfold "$ours" "$work/ours-$n.pdf" $files)
  s1=$(stat -c %s "$work/ours-$n.pdf")
  printf '%-10s %8.2f s %6d MiB peak %12d bytes  qpdf --check: %s\n' Glintfold "$t1" "$m1" "$s1" \
    "$(qpdf --check "$work/ours-$n.pdf" >/dev/null 2>&1 && echo clean || echo FAILED)"
  if command -v img2pdf >/dev/null; then
    read -r t2 m2 < <(measure img2pdf img2pdf $files -o "$work/img2pdf-$n.pdf")
    s2=$(stat -c %s "$work/img2pdf-$n.pdf")
    printf '%-10s %8.2f s %6d MiB peak %12d bytes\n' img2pdf "$t2" "$m2" "$s2"
    python3 -c "print(f'Glintfold vs img2pdf: {$t2/$t1:.1f}x faster, output {$s1/$s2:.4f}x the size, peak memory {$m1} vs {$m2} MiB (targets: >= 10x, <= 1.01x, < 64 MiB at 1,000 pages)')"
  else
    echo "img2pdf: not installed, peer skipped"
  fi
  rm -rf "$dir"
done
