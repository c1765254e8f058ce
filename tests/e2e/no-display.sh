#!/usr/bin/env bash
# Without any display the program says so in Korean and exits 1, before Qt loads a platform (whose own
# failure would abort the process); a forced session without its display does the same.
# Usage: no-display.sh PATH/TO/glintfold
set -euo pipefail
glintfold=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
check() { # label, expected text, env arguments...
  local label=$1 text=$2; shift 2
  local code=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$@" "$glintfold" >/dev/null 2>"$tmp" || code=$?
  [ "$code" -eq 1 ] || fail "$label: exit code $code"
  grep -q "$text" "$tmp" || fail "$label: said '$(cat "$tmp")'"
  ! grep -q -e 'Reinstalling' -e 'qt.qpa' "$tmp" || fail "$label: Qt's own failure came first"
  echo "ok - $label"
}
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
check "no display at all" "화면에 연결할 수 없습니다" env
check "Wayland forced without a compositor" "Wayland 화면에 연결할 수 없습니다" GLINTFOLD_SESSION=wayland
check "X11 forced without a server" "X11 화면에 연결할 수 없습니다" GLINTFOLD_SESSION=x11
# Named, but nobody answers there.
check "WAYLAND_DISPLAY naming no compositor" "Wayland 컴포지터(WAYLAND_DISPLAY=nowhere-0)에 연결할 수 없습니다" \
  WAYLAND_DISPLAY=nowhere-0 XDG_RUNTIME_DIR="$(dirname "$tmp")"
check "DISPLAY naming no X server" "X11 화면(DISPLAY=:97)에 연결할 수 없습니다" DISPLAY=:97
code=0; env -u DISPLAY -u WAYLAND_DISPLAY "$glintfold" capture >/dev/null 2>"$tmp" || code=$?
[ "$code" -eq 1 ] && grep -q "화면에 연결할 수 없습니다" "$tmp" || fail "capture without a display: $code, $(cat "$tmp")"
echo "ok - glintfold capture without a display"
