# Shared by with-kde.sh and with-gnome.sh (sourced): the unprivileged user, the private folders and
# bus, PipeWire, the portal, and clean-up.

# As root: a systemd-like cgroup tree for the user (user.slice/user-UID.slice/user@UID.service), given
# to the user as systemd delegates it, with the session in its init.scope. A fake systemd user manager
# (tests/support/fake_systemd.py) can then move programs into app scopes, whose names tell the portals
# which program calls. Prints the app.slice folders (one per hierarchy); nothing where cgroups are
# not writable.
delegate_cgroups() {
  local user=$1 uid root folder
  uid=$(id -u "$user")
  for root in /sys/fs/cgroup/unified /sys/fs/cgroup/systemd /sys/fs/cgroup; do
    [ -w "$root/cgroup.procs" ] || continue
    # Only a cgroup hierarchy of its own: /sys/fs/cgroup itself when it is the unified one.
    [ "$root" != /sys/fs/cgroup ] || [ "$(stat -f -c %T /sys/fs/cgroup)" = cgroup2fs ] || continue
    folder="$root/user.slice/user-$uid.slice/user@$uid.service"
    mkdir -p "$folder/init.scope" "$folder/app.slice" 2>/dev/null || continue
    chown -R "$user" "$folder"
    echo $$ >"$folder/init.scope/cgroup.procs" 2>/dev/null || continue
    echo "$folder/app.slice"
  done
}

# Takes the process back out of the tree and removes what the run left in it.
release_cgroups() {
  local folder
  for folder in "$@"; do
    echo $$ >"${folder%/user.slice/*}/cgroup.procs" 2>/dev/null || true
    # A scope goes once its last process has (a program quitting may take a moment).
    for _ in $(seq 20); do
      find "$folder" -mindepth 1 -depth -type d -exec rmdir {} + 2>/dev/null && break
      sleep 0.1
    done
  done
}

# As root, runs the calling script again as the test user, in a private folder (removed at the end);
# returns (in the user's run) once that run's folders, environment and session bus are set up. The
# user's run goes through the command in the array session_wrapper, when the caller set one.
desktop_session_as_user() {
  local script=$1; shift
  local user=glintfold-test
  if [ "$(id -u)" -eq 0 ] && [ -z "${GLINTFOLD_DESKTOP_INNER:-}" ]; then
    id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$user"
    work=$(mktemp -d /tmp/glintfold-desktop.XXXXXX)
    chown "$user" "$work"
    chmod 711 "$work"
    # The document portal mounts a FUSE file system in the runtime folder and may still hold it when
    # the session ends: let it go before removing the folder.
    slices=$(delegate_cgroups "$user" | tr '\n' ' ')
    trap 'release_cgroups $slices; umount -l "$work/run/doc" 2>/dev/null || true; rm -rf "$work"' EXIT
    "${session_wrapper[@]}" setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups \
      env -i HOME="$work/home" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 LC_ALL=C.UTF-8 \
      GLINTFOLD_DESKTOP_INNER=1 GLINTFOLD_TEST_WORK="$work" GLINTFOLD_DESKTOP_SIZE="${GLINTFOLD_DESKTOP_SIZE:-}" \
      GLINTFOLD_GNOME_GRANT="${GLINTFOLD_GNOME_GRANT:-}" GLINTFOLD_KDE_FAKE_KEY="${GLINTFOLD_KDE_FAKE_KEY:-}" \
      GLINTFOLD_TEST_CGROUPS="$slices" \
      timeout 600 "$script" "$@"
    exit $?
  fi
  work=${GLINTFOLD_TEST_WORK:-$(mktemp -d)}
  export HOME=${HOME:-$work/home}
  mkdir -p "$HOME" "$work/run"
  chmod 700 "$work/run"
  export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache"
  unset DISPLAY WAYLAND_DISPLAY
  if [ -z "${GLINTFOLD_DESKTOP_BUS:-}" ]; then
    exec env GLINTFOLD_DESKTOP_BUS=1 dbus-run-session -- "$script" "$@"
  fi
  session_pids=()
  trap 'for p in "${session_pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
  trap 'exit 143' TERM INT HUP # stopped from outside: the session goes too
}

wait_until() { # seconds, condition...
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do if "$@"; then return 0; fi; sleep 0.1; done
  return 1
}
bus_has() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    "string:$1" 2>/dev/null | grep -q 'boolean true'
}
session_fail() { echo "$1" >&2; if [ -f "${2:-}" ]; then tail -n 30 "$2" >&2; fi; exit 1; }

# The screenshot portal needs PipeWire to start (it serves screen casts too).
start_pipewire() {
  pipewire >"$work/pipewire.log" 2>&1 &
  session_pids+=($!)
  wait_until 30 test -S "$XDG_RUNTIME_DIR/pipewire-0" || session_fail "PipeWire did not start" "$work/pipewire.log"
}

start_portal() {
  /usr/libexec/xdg-desktop-portal ${GLINTFOLD_PORTAL_VERBOSE:+--verbose} >"$work/portal.log" 2>&1 &
  session_pids+=($!)
  wait_until 60 sh -c 'gdbus introspect --session -d org.freedesktop.portal.Desktop -o /org/freedesktop/portal/desktop 2>/dev/null | grep -q portal.Screenshot' ||
    session_fail "xdg-desktop-portal did not start" "$work/portal.log"
}
