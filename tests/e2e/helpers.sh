# Helpers of every end-to-end script (sourced), whatever the desktop.
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits for a condition to hold, up to 20 s: it returns as soon as it does, and a machine busy with
# other tests may be slow to get there.
wait_for() { # condition...
  for _ in $(seq 200); do if "$@"; then return 0; fi; sleep 0.1; done
  return 1
}
# A running instance owns the program's name on this run's session bus.
running() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:io.glintfold.Glintfold 2>/dev/null | grep -q 'boolean true'
}
stopped() { ! running; }
# Pictures: how many pixels differ, whether none do, and the size as WIDTHxHEIGHT.
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
same() { [ "$(differing "$1" "$2")" = 0 ]; }
# Where two pictures differ, as WIDTHxHEIGHT+X+Y of the smallest box around it (for a failure's message).
where_different() {
  convert "$1" "$2" -compose difference -composite -threshold 0 -trim -format '%wx%h%O' info: 2>/dev/null || true
}
size_of() { identify -format '%wx%h' "$1"; }
