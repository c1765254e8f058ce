# Helpers of every end-to-end script (sourced), whatever the desktop.
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits for a condition to hold, up to 20 s: it returns as soon as it does, and a machine busy with
# other tests may be slow to get there.
wait_for() { # condition...
  for _ in $(seq 200); do if "$@"; then return 0; fi; sleep 0.1; done
  return 1
}
# A running instance owns the program's name on this run's session bus.
running() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:io.glintfold.Glintfold 2>/dev/null | grep -q 'boolean true'
}
stopped() { ! running; }
# Pictures: how many pixels differ, whether none do, and the size as WIDTHxHEIGHT.
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
same() { [ "$(differing "$1" "$2")" = 0 ]; }
# Where two pictures differ, as WIDTHxHEIGHT+X+Y of the smallest box around it (for a failure's message).
where_different() {
  convert "$1" "$2" -compose difference -composite -threshold 0 -trim -format '%wx%h%O' info: 2>/dev/null || true
}
size_of() { identify -format '%wx%h' "$1"; }
# Whether SHOWN is the picture DESKTOP under the region overlay's 45 % black (0.549 of each
# channel, within 8), at nineteen in twenty points of a grid below the overlay's instruction.
dimmed_like() { # DESKTOP SHOWN
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
from PIL import Image
desktop, shown = (Image.open(p).convert('RGB') for p in sys.argv[1:3])
if desktop.size != shown.size:
    sys.exit(1)
w, h = desktop.size
points = [(x, y) for x in range(5, w, w // 40) for y in range(140, h, h // 30)]
close = sum(1 for p in points
            if all(abs(s - d * (1 - 115 / 255)) <= 8 for s, d in zip(shown.getpixel(p), desktop.getpixel(p))))
sys.exit(0 if close >= 0.95 * len(points) else 1)
PY
}
# Stops the programs a script started (its `pids`) and waits for them, a few seconds at most: one
# still writing its caches as it quits left its folder "not empty" under the rm that follows, on a
# loaded machine.
stop_all() {
  local p _
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
  done
}
