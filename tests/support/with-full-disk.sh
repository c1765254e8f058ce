#!/usr/bin/env bash
# Runs a command with a small disk of its own (a 256 KiB tmpfs in a private mount namespace, as an
# unprivileged user through a user namespace), named in GLINTFOLD_TEST_SMALL_DISK, so that a test can
# fill it and see what a full disk does.
# Usage: with-full-disk.sh COMMAND [ARGUMENTS...]
set -euo pipefail
disk=$(mktemp -d)
trap 'rmdir "$disk"' EXIT
unshare --map-root-user --mount sh -c 'mount -t tmpfs -o size=256k tmpfs "$0" && exec "$@"' "$disk" \
  env GLINTFOLD_TEST_SMALL_DISK="$disk" "$@"
