#!/usr/bin/env bash
# Whole-process screen capture to a file on a 3840x2160 X screen showing the shared desktop picture:
# `glintfold capture` (PNG and JPEG settings, no running instance) against scrot, maim and ImageMagick's
# import, in the same run. Prints median times, file sizes and ratios.
# Usage: bench/capture.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
if [ -z "${GLINTFOLD_BENCH_INNER:-}" ]; then
  export GLINTFOLD_BENCH_INNER=1 GLINTFOLD_XVFB_SIZE=3840x2160 GLINTFOLD_XVFB_MONITORS=0
  exec "$root/tests/support/with-xvfb.sh" "$0" "$build"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fixture=${TMPDIR:-/tmp}/glintfold-bench-desktop.png
[ -f "$fixture" ] || sh "$root/tests/support/make-desktop.sh" "$fixture"
"$build/bench/bench_show_picture" "$fixture"   # the picture becomes the screen's background
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

"$build/bench/bench_grab"

runs=7
median() { # command...: median wall milliseconds of $runs runs
  python3 - "$runs" "$@" <<'PY'
import subprocess, sys, time
runs, cmd = int(sys.argv[1]), sys.argv[2:]
times = []
for i in range(runs):
    t = time.perf_counter()
    subprocess.run([c.replace("%i", str(i)) for c in cmd], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    times.append((time.perf_counter() - t) * 1000)
print(sorted(times)[len(times) // 2])
PY
}
report() { # label, ms, file
  printf '%-26s %8.1f ms %10d bytes\n' "$1" "$2" "$(stat -c %s "$3")"
  echo "$1 $2 $(stat -c %s "$3")" >> "$work/results"
}

"$build/tests/support/glintfold_write_settings" "$work/png" png
t=$(median "$build/src/glintfold" capture); report "glintfold capture (PNG)" "$t" "$(ls "$work"/png/*.png | head -1)"
"$build/tests/support/glintfold_write_settings" "$work/jpeg" jpeg
t=$(median "$build/src/glintfold" capture); report "glintfold capture (JPEG)" "$t" "$(ls "$work"/jpeg/*.jpg | head -1)"
for peer in scrot maim import; do
  if ! command -v $peer >/dev/null; then echo "$peer: not installed, skipped"; continue; fi
  case $peer in
    scrot) t=$(median scrot -o "$work/scrot-%i.png"); report "scrot (PNG)" "$t" "$work/scrot-0.png" ;;
    maim) t=$(median maim "$work/maim-%i.png"); report "maim (PNG)" "$t" "$work/maim-0.png" ;;
    import) t=$(median import -window root "$work/import-%i.png"); report "import (PNG)" "$t" "$work/import-0.png"
            t=$(median import -window root -quality 90 "$work/import-%i.jpg"); report "import (JPEG q90)" "$t" "$work/import-0.jpg" ;;
  esac
done
python3 - "$work/results" <<'PY'
import sys
rows = {}
for line in open(sys.argv[1]):
    *label, ms, size = line.split()
    rows[" ".join(label)] = (float(ms), int(size))
ours = rows["glintfold capture (PNG)"]
for peer in ("scrot (PNG)", "maim (PNG)", "import (PNG)"):
    if peer in rows:
        t, s = rows[peer]
        print(f"glintfold PNG vs {peer}: {t / ours[0]:.1f}x faster, file {ours[1] / s:.3f}x the size")
if "import (JPEG q90)" in rows:
    t, s = rows["import (JPEG q90)"]
    j = rows["glintfold capture (JPEG)"]
    print(f"glintfold JPEG vs import JPEG: {t / j[0]:.1f}x faster, file {j[1] / s:.3f}x the size")
print("targets: >= 5x faster than scrot with a file <= 0.9x its size; JPEG >= 5x faster than import")
PY
