#!/usr/bin/env bash
# A whole book in one sitting on a 3840x2160 X screen: 150 distinct pages of Korean and English text
# (made by tests/support/ocr_corpus.py from the installed translations and manual pages), each shown
# and captured, the library opened over them, a searchable PDF of them all; OCRmyPDF on the same
# pages beside it. See bench/book.cpp for what is measured.
# Usage: bench/book.sh [build-dir] [pages]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
pages=${2:-150}
if [ -z "${GLINTFOLD_BENCH_INNER:-}" ]; then
  export GLINTFOLD_BENCH_INNER=1 GLINTFOLD_XVFB_SIZE=3840x2160 GLINTFOLD_XVFB_MONITORS=0
  exec "$root/tests/support/with-xvfb.sh" "$0" "$build" "$pages"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
  XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
/usr/bin/python3 "$root/tests/support/ocr_corpus.py" "$work/corpus" --pages "$pages" --scale 2 --seed 150 >/dev/null
mkdir -p "$work/pages" "$work/job"
mv "$work"/corpus/page-*.png "$work/pages/"
"$build/bench/bench_book" "$work/pages" "$work/job"
