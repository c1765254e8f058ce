#!/usr/bin/env bash
# The ways a packager configures the sources each configure and build: the tests off (the
# benchmarks then build on the tests' fixtures), the benchmarks off, without the text recogniser
# (Tesseract) — its tests then skip what needs it — and from a `git archive` tarball, where the
# layout check runs without git. Built unoptimised and without debug information: what is checked is
# that they build, not how fast they run.
# Usage: configurations.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
jobs=$(nproc)

# configuration NAME SOURCE TARGETS... -- CMAKE-OPTIONS...
configuration() {
  local name=$1 source=$2; shift 2
  local targets=()
  while [ "$1" != -- ]; do targets+=("$1"); shift; done
  shift
  cmake -S "$source" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O0 -g0" "$@" \
    >"$work/$name.configure.log" 2>&1 || fail "$name: configure: $(tail -15 "$work/$name.configure.log")"
  ninja -C "$work/$name" -j "$jobs" "${targets[@]}" >"$work/$name.build.log" 2>&1 ||
    fail "$name: build: $(grep -m5 -B2 -E 'error|FAILED' "$work/$name.build.log")"
}

configuration tests-off "$source_dir" glintfold bench_bombs bench_library bench_library_window -- -DGLINTFOLD_BUILD_TESTS=OFF
[ ! -e "$work/tests-off/tests" ] || [ -z "$(find "$work/tests-off/tests" -name 'tst_*' -type f)" ] ||
  fail "tests-off built tests"
echo "ok - with the tests off the program and the benchmarks build"

configuration bench-off "$source_dir" glintfold tst_CaptureService -- -DGLINTFOLD_BUILD_BENCH=OFF
[ ! -d "$work/bench-off/bench" ] || fail "bench-off configured the benchmarks"
echo "ok - with the benchmarks off the program and the tests build"

# What ./scripts/run.sh configures: the program alone. Its sources are those compiled above; here
# the configuration and the build's plan are checked, and that it asks for nothing of the tests'.
cmake -S "$source_dir" -B "$work/program" -G Ninja -DGLINTFOLD_BUILD_TESTS=OFF -DGLINTFOLD_BUILD_BENCH=OFF \
  >"$work/program.log" 2>&1 || fail "the program alone: configure: $(tail -15 "$work/program.log")"
ninja -C "$work/program" -n glintfold >/dev/null || fail "the program alone: no build plan"
! grep -q 'Qt6Test\|glintfold_test_support' "$work/program/CMakeCache.txt" "$work/program/build.ninja" ||
  fail "the program alone asks for the tests' parts"
echo "ok - the program alone (the run command's build) configures without anything of the tests'"

configuration no-recognizer "$source_dir" all -- -DGLINTFOLD_TEXT_RECOGNITION=OFF
[ -z "$(find "$work/no-recognizer" -name 'libglintfold_ocr*')" ] || fail "no-recognizer built the recogniser"
for t in tst_CommandLine tst_TextController; do
  QT_QPA_PLATFORM=offscreen "$work/no-recognizer/tests/app/$t" >"$work/$t.log" 2>&1 ||
    fail "without the recogniser $t fails: $(grep -m5 FAIL "$work/$t.log")"
done
# The program says it has no recogniser, not that packages are missing.
mkdir -p "$work/texts" "$work/home"
convert -size 64x32 xc:white "$work/texts/capture-0001.png"
if HOME="$work/home" XDG_CACHE_HOME="$work/home/cache" "$work/no-recognizer/src/glintfold" search 매출 \
     --from "$work/texts" >"$work/search.out" 2>"$work/search.err"; then
  fail "without the recogniser a search succeeded: $(cat "$work/search.out")"
fi
grep -q '글자 인식(Tesseract) 없이 빌드되었습니다' "$work/search.err" ||
  fail "without the recogniser a search says: $(cat "$work/search.err")"
echo "ok - without the recogniser everything else builds, its tests pass, and it says what it lacks"

if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "ok - # SKIP these sources are no git checkout (a tarball already): no tarball to make from them"
  echo "5 passed, 0 failed"
  exit 0
fi
git -C "$source_dir" archive --format=tar --prefix=glintfold/ HEAD | tar -x -C "$work"
configuration tarball "$work/glintfold" glintfold -- -DGLINTFOLD_BUILD_BENCH=OFF
(cd "$work/tarball" && ctest -R '^lint_' --output-on-failure >"$work/lint.log" 2>&1) ||
  fail "from the tarball the lint checks fail: $(tail -20 "$work/lint.log")"
echo "ok - from a git archive tarball the program builds and the lint checks pass"
echo "5 passed, 0 failed"
