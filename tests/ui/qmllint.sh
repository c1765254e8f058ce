#!/usr/bin/env bash
# qmllint over the windows' QML module, with the module's own types and imports: every property and
# call the views make is checked against its C++ or QML type, and (src/ui/.qmllint.ini) every binding
# and function is to compile. Any remark (warning or information) fails the test: the module is to
# stay silent.
# Usage: qmllint.sh BUILD_DIR
set -uo pipefail
out=$(cmake --build "$1" --target glintfold_ui_qmllint 2>&1)
status=$?
remarks=$(grep -E '^(Warning|Info|Error):' <<<"$out" || true)
if [ $status -ne 0 ] || [ -n "$remarks" ]; then
  echo "$out" | grep -v '^\[' >&2
  echo "FAIL: qmllint has remarks on the windows' QML" >&2
  exit 1
fi
echo "ok - qmllint is silent over $(grep -o '\.qml' <<<"$out" | wc -l) QML files"
