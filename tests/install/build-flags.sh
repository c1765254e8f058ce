#!/usr/bin/env bash
# A distribution's own build flags win over ours, and the build stays clean with -Werror: configured
# with Fedora's flags (which fortify at level 3 through -Wp,-D_FORTIFY_SOURCE=3 and add their own
# hardening), the core library builds without a warning, and no flag of ours repeats or contradicts
# theirs.
# Usage: build-flags.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

fedora="-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall -Werror=format-security \
-Wp,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS -fstack-protector-strong -fstack-clash-protection -fcf-protection"
CXXFLAGS="$fedora" CFLAGS="$fedora" cmake -S "$source_dir" -B "$work/build" -G Ninja -DGLINTFOLD_WERROR=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/configure.log" 2>&1 || fail "configure: $(tail -20 "$work/configure.log")"
ninja -C "$work/build" glintfold_core >"$work/build.log" 2>&1 || fail "the build with Fedora's flags failed: $(grep -m5 -E 'error|warning' "$work/build.log")"
! grep -q 'warning' "$work/build.log" || fail "warnings: $(grep -m5 warning "$work/build.log")"
commands="$work/build/compile_commands.json"
! grep -q -- '-D_FORTIFY_SOURCE=2' "$commands" || fail "our fortify level was added after the distribution's"
command=$(grep -m1 '"command"' "$commands")
for flag in -fstack-protector-strong -fstack-clash-protection -fcf-protection; do
  [ "$(grep -o -- "$flag" <<<"$command" | wc -l)" -eq 1 ] || fail "$flag is given $(grep -o -- "$flag" <<<"$command" | wc -l) times"
done
echo "ok - with Fedora's flags and -Werror the core builds without a warning; their fortify level and hardening stand alone"

# Without any flags of the distribution's, ours are there, once each.
cmake -S "$source_dir" -B "$work/plain" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/plain.log" 2>&1 ||
  fail "configure without flags: $(tail -20 "$work/plain.log")"
command=$(grep -m1 '"command"' "$work/plain/compile_commands.json")
for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection; do
  [ "$(grep -o -- "$flag" <<<"$command" | wc -l)" -eq 1 ] || fail "without the distribution's flags, $flag is given $(grep -o -- "$flag" <<<"$command" | wc -l) times"
done
case "$(uname -m)" in
  x86_64|i?86) grep -q -- -fcf-protection <<<"$command" || fail "-fcf-protection is missing on x86" ;;
  *) ! grep -q -- -fcf-protection <<<"$command" || fail "-fcf-protection on $(uname -m)" ;;
esac
echo "ok - without them, ours are given once each (-fcf-protection where the architecture has it)"
