#!/usr/bin/env bash
# Installs what is missing and builds into build/ (Ninja, RelWithDebInfo).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake -S . -B build -G Ninja -DGLINTFOLD_WERROR="$werror" >/dev/null
cmake --build build --parallel "$(nproc)"
