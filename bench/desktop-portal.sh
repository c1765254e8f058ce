#!/usr/bin/env bash
# Capture through the desktop's screenshot portal on real KDE Plasma 5.27 and GNOME 43 sessions
# (tests/desktops/with-kde.sh, with-gnome.sh; GNOME with the screenshot granted): the portal's own
# round trip (tests/support/portal_screenshot.py: one Screenshot call, the picture it names copied)
# against `glintfold capture` one-shot and through the running program, median of 7 each, in the
# same session. Prints the times and the ratios to the portal's round trip.
# Usage: bench/desktop-portal.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
glintfold=$build/src/glintfold
if [ -z "${GLINTFOLD_BENCH_INNER:-}" ]; then
  for desktop in kde gnome; do
    if ! command -v "$([ $desktop = kde ] && echo kwin_wayland || echo gnome-shell)" >/dev/null; then
      echo "$desktop: not installed here, left out"
      continue
    fi
    GLINTFOLD_GNOME_GRANT=1 "$root/tests/desktops/with-$desktop.sh" \
      env GLINTFOLD_BENCH_INNER=$desktop "$0" "$build" 2>/dev/null | grep -v '^dbus-daemon'
  done
  exit 0
fi
work=$GLINTFOLD_TEST_WORK
"$build/tests/support/glintfold_write_settings" "$HOME/Pictures/Glintfold" png
echo 'didLaunchBefore=true' >>"${XDG_CONFIG_HOME:-$HOME/.config}/Glintfold/Glintfold.conf" # no library window at start
if [ "$GLINTFOLD_BENCH_INNER" = kde ]; then
  # KWin answers a screenshot of an empty workspace with "cancelled": a window of another program.
  convert -size 900x600 plasma:red-yellow -seed 9 "$work/neighbour.png"
  "$build/tests/support/glintfold_picture_window" Neighbour "$work/neighbour.png" >"$work/neighbour.log" 2>&1 &
  sleep 2
fi
median() { # command...: median wall milliseconds of 7
  /usr/bin/python3 - "$@" <<'PY'
import subprocess, sys, time
times = []
for i in range(7):
    t = time.perf_counter()
    subprocess.run([c.replace("%i", str(i)) for c in sys.argv[1:]], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    times.append((time.perf_counter() - t) * 1000)
print(round(sorted(times)[3]))
PY
}
# The first call starts the desktop's portal backend: not measured.
for _ in 1 2 3; do "$glintfold" capture >/dev/null 2>&1 && "$root/tests/support/portal_screenshot.py" "$work/probe.png" && break; sleep 2; done
portal=$(median "$root/tests/support/portal_screenshot.py" "$work/portal-%i.png")
oneshot=$(median "$glintfold" capture)
"$glintfold" 2>/dev/null &
program=$!
sleep 3
running=$(median "$glintfold" capture)
kill $program
ratio() { /usr/bin/python3 -c "print(f'{$1 / $2:.2f}')"; }
echo "$GLINTFOLD_BENCH_INNER: portal round trip ${portal} ms; glintfold capture one-shot ${oneshot} ms ($(ratio "$oneshot" "$portal")x), through the running program ${running} ms ($(ratio "$running" "$portal")x)"
