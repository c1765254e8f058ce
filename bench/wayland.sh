#!/usr/bin/env bash
# Capture on Wayland, on a headless sway with one 3840x2160 output showing the shared desktop picture:
# `glintfold capture` one-shot (its own screen copy), the running program (the same command reaching
# it, as a bound key does) and grim (whole process), in the same run. Prints median times, file sizes
# and ratios. Runs as the unprivileged test user when started as root (sway refuses root).
# Usage: bench/wayland.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
if [ -z "${GLINTFOLD_BENCH_INNER:-}" ]; then
  fixture=${TMPDIR:-/tmp}/glintfold-bench-desktop.png
  [ -f "$fixture" ] || sh "$root/../shared/fixtures/make-desktop.sh" "$fixture"
  chmod 644 "$fixture"
  export GLINTFOLD_SWAY_OUTPUTS=3840x2160@1
  exec "$root/tests/wayland/with-sway.sh" env GLINTFOLD_BENCH_INNER=1 GLINTFOLD_FIXTURE="$fixture" "$0" "$build"
fi
work=$GLINTFOLD_TEST_WORK
swaymsg "output * bg $GLINTFOLD_FIXTURE fill" >/dev/null
sleep 1
runs=9
median() { # command...: median wall milliseconds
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
"$build/tests/support/glintfold_write_settings" "$work/one-shot" png
ours=$(median "$build/src/glintfold" capture)
ours_size=$(stat -c %s "$(ls "$work"/one-shot/*.png | head -1)")
"$build/tests/support/glintfold_write_settings" "$work/running" png
"$build/src/glintfold" 2>/dev/null &
instance=$!
for _ in $(seq 50); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:io.glintfold.Glintfold 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done
sleep 1
running=$(median "$build/src/glintfold" capture)
kill "$instance"
grim_ms=$(median grim -t png "$work/grim-%i.png")
grim_size=$(stat -c %s "$work/grim-0.png")
printf '%-40s %8.1f ms %10d bytes\n' "glintfold capture (one-shot)" "$ours" "$ours_size"
printf '%-40s %8.1f ms\n' "glintfold capture (running program)" "$running"
printf '%-40s %8.1f ms %10d bytes\n' "grim (PNG)" "$grim_ms" "$grim_size"
python3 -c "print(f'one-shot: {$grim_ms/$ours:.2f}x grim, running program: {$grim_ms/$running:.2f}x grim, file {$ours_size/$grim_size:.3f}x grim\'s (targets: faster, <= 0.9x)')"
