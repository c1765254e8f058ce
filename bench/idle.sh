#!/usr/bin/env bash
# Resident memory of the program idling in the tray, next to Flameshot's daemon when it can be started,
# both on the same Xvfb.
# Usage: bench/idle.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
if [ -z "${GLINTFOLD_BENCH_INNER:-}" ]; then
  export GLINTFOLD_BENCH_INNER=1
  exec "$root/tests/support/with-xvfb.sh" "$0" "$build"
fi
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
rss() { awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$1/status"; }

# A tray to idle in (without one the program shows its mini window instead).
if command -v trayer >/dev/null; then
  trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>&1 &
  pids+=($!)
else
  echo "trayer: not installed; with no tray the program idles with its mini window open"
fi
sleep 0.5
# The very first launch opens the library window; idling in the tray is every launch after it.
"$build/src/glintfold" 2>/dev/null &
first=$!
sleep 2
kill "$first"; wait "$first" 2>/dev/null || true
"$build/src/glintfold" 2>/dev/null &
pids+=($!)
sleep 4 # start-up heap handed back after 2 s
ours=$(rss "${pids[-1]}")
echo "Glintfold idle in the tray: ${ours} MiB resident"
if command -v flameshot >/dev/null; then
  dbus-run-session -- sh -c "flameshot >/dev/null 2>&1 & sleep 3; awk '/VmRSS/ {print int(\$2 / 1024)}' /proc/\$!/status; kill \$!" > "$work/fs" 2>/dev/null || true
  theirs=$(cat "$work/fs")
  if [ -n "$theirs" ]; then
    echo "Flameshot daemon idle:      ${theirs} MiB resident"
    python3 -c "print(f'Glintfold uses {$ours / $theirs:.2f}x the memory of Flameshot (target: lower)')"
  else
    echo "flameshot: could not be started here, peer skipped"
  fi
else
  echo "flameshot: not installed, peer skipped"
fi
