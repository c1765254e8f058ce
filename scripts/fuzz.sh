#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) into build-fuzz/ and runs each for
# SECONDS (default 10; the test command runs them briefly, run longer by hand). Inputs found that
# widen coverage go to build-fuzz/tests/fuzz/found/; a crash stops the run and leaves crash-* here.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
seconds=${1:-10}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DGLINTFOLD_FUZZ=ON -DGLINTFOLD_FUZZ_SECONDS="$seconds" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --parallel "$(nproc)"
ctest --test-dir build-fuzz --output-on-failure --timeout $((seconds + 120)) -j "$(nproc)"
