#!/usr/bin/env bash
# Capture on Wayland, on a headless sway with one output (3840x2160, or GLINTFOLD_BENCH_SIZE) showing
# the shared desktop picture: `glintfold capture` one-shot (its own screen copy), the running program
# (the same command reaching it) and grim (whole process), in the same run. Then what a user feels:
# a key bound in sway to each command, from the key (sway starting the command, as `swaymsg exec`
# does for a binding) to the file closed and complete in its folder. Prints median times, file sizes
# and ratios. Runs as the unprivileged test user when started as root (sway refuses root).
# Usage: bench/wayland.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
if [ -z "${GLINTFOLD_BENCH_INNER:-}" ]; then
  fixture=${TMPDIR:-/tmp}/glintfold-bench-desktop.png
  [ -f "$fixture" ] || sh "$root/tests/support/make-desktop.sh" "$fixture"
  chmod 644 "$fixture"
  export GLINTFOLD_SWAY_OUTPUTS=${GLINTFOLD_BENCH_SIZE:-3840x2160}@1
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
# grim first, before the running program puts its window on screen (sway tiles it over the desktop).
grim_ms=$(median grim -t png "$work/grim-%i.png")
grim_size=$(stat -c %s "$work/grim-0.png")
# Key to closed file: sway starts the bound command (through sh, as for a binding); the time runs
# until the new file in the folder is complete: closed after writing, or linked in whole.
key_to_file() { # label folder command: median of 7
  python3 - "$@" <<'PY'
import os, subprocess, sys, time
label, folder, command = sys.argv[1:4]
os.makedirs(folder, exist_ok=True)
def complete(path):
    try:
        with open(path, 'rb') as f:
            f.seek(-12, 2)
            return f.read(12)[4:8] == b'IEND'
    except OSError:
        return False
times = []
for i in range(7):
    watch = subprocess.Popen(['inotifywait', '-m', '-e', 'close_write', '-e', 'create', '-e', 'moved_to',
                              '--format', '%e %f', folder], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    watch.stderr.readline()  # "Setting up watches."
    watch.stderr.readline()  # "Watches established."
    start = time.perf_counter()
    subprocess.run(['swaymsg', 'exec', command.replace('%i', str(i))], check=True, stdout=subprocess.DEVNULL)
    for line in watch.stdout:
        event, name = line.split(' ', 1)
        name = name.strip()
        if name.startswith('.') or not name.endswith('.png'):
            continue
        if 'CLOSE_WRITE' in event or complete(os.path.join(folder, name)):
            times.append((time.perf_counter() - start) * 1000)
            break
    watch.kill()
    time.sleep(0.3)
print(sorted(times)[len(times) // 2])
PY
}
"$build/tests/support/glintfold_write_settings" "$work/one-shot" png
ours=$(median "$build/src/glintfold" capture)
ours_size=$(stat -c %s "$(ls "$work"/one-shot/*.png | head -1)")
key_grim=$(key_to_file grim "$work/key-grim" "grim $work/key-grim/grim-%i.png")
"$build/tests/support/glintfold_write_settings" "$work/key-cold" png
key_cold=$(key_to_file cold "$work/key-cold" "$build/src/glintfold capture")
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
printf '%-40s %8.1f ms %10d bytes\n' "glintfold capture (one-shot)" "$ours" "$ours_size"
printf '%-40s %8.1f ms\n' "glintfold capture (running program)" "$running"
printf '%-40s %8.1f ms %10d bytes\n' "grim (PNG)" "$grim_ms" "$grim_size"
python3 -c "print(f'one-shot: {$grim_ms/$ours:.2f}x grim, running program: {$grim_ms/$running:.2f}x grim, file {$ours_size/$grim_size:.3f}x grim\'s (targets: faster, <= 0.9x)')"

# The running program keeps the settings it started with: its folder is "running".
key_warm=$(key_to_file warm "$work/running" "$build/src/glintfold capture")
kill "$instance"
printf '%-40s %8.1f ms\n' "key -> file: glintfold capture (no program)" "$key_cold"
printf '%-40s %8.1f ms\n' "key -> file: glintfold capture (running)" "$key_warm"
printf '%-40s %8.1f ms\n' "key -> file: grim" "$key_grim"
python3 -c "print(f'key to file: cold {$key_cold/$key_grim:.2f}x grim\'s time, with the program running {$key_warm/$key_grim:.2f}x (targets: <= 1.0x, <= 0.5x)')"
