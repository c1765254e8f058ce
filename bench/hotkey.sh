#!/usr/bin/env bash
# F1 in the running program, on a 3840x2160 X screen showing the shared desktop picture: from the key
# press (XTEST, as xdotool sends it) to the new file closed (inotify), against scrot as a whole
# process in the same run; then a burst of 20 presses, captures per second. Prints medians and ratios.
# Twice: with text recognition off, and with it on while the background reader is busy with twelve
# unread 4K pages of text (it runs at the lowest priority and must not slow F1). With reading off, F1
# also after 1 s and after 10 s of idling, a reader's pace (target: <= 30 ms whatever the pause). Last,
# the same with reading off in a folder that already holds 50,000 captures (target: as fast).
# Usage: bench/hotkey.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
if [ -z "${GLINTFOLD_BENCH_INNER:-}" ]; then
  export GLINTFOLD_BENCH_INNER=1 GLINTFOLD_XVFB_SIZE=3840x2160 GLINTFOLD_XVFB_MONITORS=0
  exec "$root/tests/support/with-xvfb.sh" "$0" "$build"
fi
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
fixture=${TMPDIR:-/tmp}/glintfold-bench-desktop.png
[ -f "$fixture" ] || sh "$root/tests/support/make-desktop.sh" "$fixture"
"$build/bench/bench_show_picture" "$fixture"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Glintfold" && chmod 700 "$XDG_RUNTIME_DIR"
printf '[General]\ndidLaunchBefore=true\n' > "$XDG_CONFIG_HOME/Glintfold/Glintfold.conf"
# round LABEL SETTINGS-FLAG PAGES [HELD]: a fresh program over a fresh folder (and cache), measured;
# HELD captures already in the folder before the first press.
round() {
  local label=$1 flag=$2 pages=$3 held=${4:-0}
  local captures="$work/captures-$label"
  rm -rf "$HOME/.cache"
  mkdir -p "$captures"
  "$build/tests/support/glintfold_write_settings" "$captures" png $flag
  if [ "$pages" -gt 0 ]; then
    /usr/bin/python3 "$root/tests/support/ocr_corpus.py" "$work/corpus-$label" --pages "$pages" --scale 2 >/dev/null
    for i in $(seq 1 "$pages"); do
      mv "$work/corpus-$label/page-$(printf %03d "$i").png" "$captures/capture-$(printf %04d "$i").png"
    done
  fi
  if [ "$held" -gt 0 ]; then
    python3 -c "import sys
for i in range(1, $held + 1): open(f'$captures/capture-{i:05d}.png', 'wb').close()"
    pages=$held
  fi
  "$build/src/glintfold" 2>/dev/null &
  local pid=$!
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:io.glintfold.Glintfold 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.05
  done
  sleep 2 # settled, as in everyday use (and the reader under way when it has pages)
  python3 - "$captures" "$work" "$label" "$pages" <<'PY'
import os, statistics, subprocess, sys, time
captures, work, label, pages = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
# inotifywait reports each file as it is closed after writing.
watch = subprocess.Popen(['stdbuf', '-oL', 'inotifywait', '-m', '-q', '-e', 'close_write', '--format', '%f', captures],
                         stdout=subprocess.PIPE, text=True)
time.sleep(0.5)
def press(times=1):
    keys = ['F1'] * times
    start = time.perf_counter()
    subprocess.run(['xdotool', 'key', '--delay', '0'] + keys, check=True)
    for _ in range(times):
        watch.stdout.readline()
    return (time.perf_counter() - start) * 1000
singles = [press() for _ in range(11)]
time.sleep(0.9)
after_pause = {}
if label == 'reading-off':
    for pause, times in ((1, 7), (10, 3)):
        presses = []
        for _ in range(times):
            time.sleep(pause)
            presses.append(press())
        after_pause[pause] = statistics.median(presses)
bursts = []
for _ in range(3):
    time.sleep(1)
    bursts.append(press(20))
scrot = []
for i in range(7):
    start = time.perf_counter()
    subprocess.run(['scrot', '-o', f'{work}/scrot-{i}.png'], check=True, stdout=subprocess.DEVNULL)
    scrot.append((time.perf_counter() - start) * 1000)
watch.kill()
ours_ms, scrot_ms = statistics.median(singles), statistics.median(scrot)
ours_size = os.path.getsize(os.path.join(captures, sorted(os.listdir(captures))[pages]))
scrot_size = os.path.getsize(f'{work}/scrot-0.png')
burst = statistics.median(bursts)
print(f'== {label} ==')
print(f'F1 to a closed file (running program): {ours_ms:7.1f} ms median of 11, {ours_size} bytes')
print(f'scrot (whole process):                 {scrot_ms:7.1f} ms median of 7,  {scrot_size} bytes')
print(f'20 presses in a burst:                 {burst:7.1f} ms median of 3 = {20000 / burst:.1f} captures a second')
print(f'F1 is {scrot_ms / ours_ms:.2f}x scrot, file {ours_size / scrot_size:.3f}x scrot\'s '
      f'(targets: >= 5x, <= 0.9x; a burst >= 10 captures a second)')
for pause, ms in after_pause.items():
    print(f'F1 after {pause:2d} s idle:                  {ms:7.1f} ms median = {scrot_ms / ms:.2f}x scrot '
          f'(target: <= 30 ms, >= 10x scrot)')
with open(f'{work}/f1-{label}', 'w') as f:
    f.write(f'{ours_ms} {burst}')
PY
  kill "$pid"; wait "$pid" 2>/dev/null || true
  if [ "$pages" -gt 0 ] && [ "$held" -eq 0 ]; then
    echo "pages whose text was read meanwhile: $(find "$HOME/.cache/glintfold/text" -name '*.json' 2>/dev/null | wc -l)"
  fi
}

# against LABEL WHEN TARGET: F1 and a burst of round LABEL as ratios to the round with reading off.
against() {
  python3 - "$work/f1-reading-off" "$work/f1-$1" "$2" "$3" <<'PY'
import sys
off_f1, off_burst = map(float, open(sys.argv[1]).read().split())
f1, burst = map(float, open(sys.argv[2]).read().split())
print(f'F1 {sys.argv[3]}: {f1 / off_f1:.2f}x the time with reading off in a fresh folder; '
      f'a burst {burst / off_burst:.2f}x (target: {sys.argv[4]})')
PY
}

round reading-off notext 0
if [ -e /usr/share/tesseract-ocr/5/tessdata/Hangul.traineddata ]; then
  round reading-busy "" 12
  against reading-busy "while the reader is busy" "no slower, within noise"
else
  echo "the recogniser's models are not installed: the round with reading under way is skipped"
fi
round big-folder notext 0 50000
against big-folder "in a folder of 50,000 captures" "as fast, within noise"
