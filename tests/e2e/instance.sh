#!/usr/bin/env bash
# One instance per user, end to end, under the X server and session bus that with-xvfb.sh started:
# whatever the order of starts, exactly one instance survives and holds the hotkeys; every command
# gets its own answer; nobody else can drive the program.
# Usage: instance.sh PATH/TO/glintfold PATH/TO/name_squatter.py PATH/TO/io.glintfold.Glintfold.service.in
set -euo pipefail
glintfold=$1
squatter=$2
service_in=$3
source "$(dirname "$0")/common.sh"
mkdir -p "$XDG_CONFIG_HOME/Glintfold"
printf '[General]\ndidLaunchBefore=true\n' > "$XDG_CONFIG_HOME/Glintfold/Glintfold.conf" # no window at start

started=()
start() { "$glintfold" --replace 2>>"$work/log" & pids+=($!); started+=($!); }
alive() { local p n=0; for p in "${started[@]}"; do kill -0 "$p" 2>/dev/null && n=$((n + 1)); done; echo "$n"; }
owner_pid() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:io.glintfold.Glintfold 2>/dev/null |
    awk '/uint32/ {print $2}'
}
one_left() { [ "$(alive)" -eq 1 ] && running; }
survivor() { local p; for p in "${started[@]}"; do kill -0 "$p" 2>/dev/null && echo "$p"; done; }

# 50 take-overs in a row ("--replace"): each new start owns the name, the one before quits.
for i in $(seq 50); do
  start
  newest=${started[-1]}
  wait_for sh -c "[ \"\$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetConnectionUnixProcessID string:io.glintfold.Glintfold 2>/dev/null | awk '/uint32/ {print \$2}')\" = $newest ]" ||
    fail "start $i did not take the name over"
done
wait_for one_left || fail "after 50 take-overs $(alive) instances run"
[ "$(owner_pid)" = "${started[-1]}" ] || fail "the newest start does not own the name"
sleep 1.6 # past the re-registration after a take-over
xdotool key F1
wait_for has 1 || fail "F1 did not reach the instance left after 50 take-overs"
out=$("$glintfold" capture 2>/dev/null) || fail "glintfold capture did not reach the instance"
[ "$out" = "$captures/capture-0002.png" ] || fail "glintfold capture printed '$out'"
echo "ok - 50 take-overs in a row leave exactly the newest instance, with the hotkeys and the commands"

# Four starts at once, ten times: one of them survives each time.
for round in $(seq 10); do
  for _ in 1 2 3 4; do start; done
  wait_for one_left || fail "round $round: $(alive) instances run after four simultaneous starts"
  [ "$(owner_pid)" = "$(survivor)" ] || fail "round $round: the survivor does not own the name"
done
sleep 1.6
before=$(count)
xdotool key F1
wait_for has $((before + 1)) || fail "F1 did not reach the survivor of the simultaneous starts"
echo "ok - 4 x 10 simultaneous starts leave exactly one instance each time, and it holds F1"

# Started again from the application menu (no switches): the running instance shows its library,
# the new process ends at once and takes nothing over.
keeper=$(owner_pid)
! library_shown || fail "the library window was open before the second start"
code=0; timeout 10 "$glintfold" 2>>"$work/log" || code=$?
[ "$code" -eq 0 ] || fail "a second start exited with $code"
wait_for library_shown || fail "a second start did not show the running instance's library"
[ "$(owner_pid)" = "$keeper" ] && kill -0 "$keeper" || fail "a second start replaced the running instance"
echo "ok - starting the program again shows the running instance's library"

# A client killed while it waits does not get its answer handed to the next one.
for i in $(seq 8); do
  "$glintfold" capture >/dev/null 2>&1 &
  victim=$!
  sleep 0.01
  kill -9 "$victim" 2>/dev/null || true
  out=$("$glintfold" capture 2>/dev/null) || fail "a capture after a killed client failed"
  newest=$(ls "$captures" | grep '\.png$' | sort | tail -n 1)
  [ "$out" = "$captures/$newest" ] || fail "round $i: the answer '$out' is not this client's ($newest)"
done
echo "ok - a killed client's answer never reaches the next client (8 of 8)"

# Without XDG_RUNTIME_DIR, a socket another process planted where the old program looked is ignored.
squat="/tmp/glintfold-$(id -u).socket"
if [ ! -e "$squat" ]; then
  python3 -c "
import socket, sys
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(4)
while True:
    c, _ = s.accept(); c.recv(100); c.sendall(b'ok /etc/passwd\n'); c.close()
" "$squat" &
  pids+=($!)
  wait_for test -S "$squat"
  out=$(env -u XDG_RUNTIME_DIR "$glintfold" capture 2>/dev/null) || fail "capture failed beside a squatted socket"
  newest=$(ls "$captures" | grep '\.png$' | sort | tail -n 1)
  [ "$out" = "$captures/$newest" ] || fail "a squatted socket answered: '$out'"
  kill "${pids[-1]}"; rm -f "$squat"
  echo "ok - a squatted socket path answers nothing"
fi

# Another user cannot even reach the bus the program is on.
if [ "$(id -u)" -eq 0 ]; then
  before=$(count)
  if setpriv --reuid=65534 --regid=65534 --clear-groups dbus-send --session --print-reply \
      --dest=io.glintfold.Glintfold /io/glintfold/Glintfold io.glintfold.Glintfold1.Capture boolean:false \
      >"$work/other" 2>&1; then
    fail "another user drove the program: $(cat "$work/other")"
  fi
  sleep 0.5
  [ "$(count)" -eq "$before" ] || fail "another user's call captured"
  echo "ok - another user's call is refused"
fi
# A capture asked for while a newer instance takes over: the old instance answers what it accepted
# before it quits, and what arrives during the hand-over goes to the new one. Each request is
# answered with its own new file, none twice.
for i in $(seq 12); do
  before=$(count)
  "$glintfold" capture >"$work/during.$i" 2>&1 &
  asker=$!
  sleep "0.0$((i % 6))"
  start
  wait $asker || fail "round $i: capture during a take-over failed: $(cat "$work/during.$i")"
  grep -q "^$captures/capture-[0-9]*\.png\$" "$work/during.$i" || fail "round $i: capture printed '$(cat "$work/during.$i")'"
  wait_for one_left || fail "round $i: $(alive) instances run after the take-over"
  [ "$(count)" -eq $((before + 1)) ] || fail "round $i: $(($(count) - before)) files for one capture"
done
echo "ok - 12 captures during take-overs: each answered once, with one file"

# Started again with a "--show-…" switch, the running instance shows that window; it is not replaced.
keeper=$(owner_pid)
code=0; timeout 10 "$glintfold" --show-settings 2>>"$work/log" || code=$?
[ "$code" -eq 0 ] || fail "--show-settings beside a running instance exited with $code"
wait_for viewable "Glintfold 설정" || fail "--show-settings did not show the running instance's settings"
[ "$(owner_pid)" = "$keeper" ] && kill -0 "$keeper" || fail "--show-settings replaced the running instance"
echo "ok - --show-settings asks the running instance, which shows its settings and keeps running"

# A stopped instance (SIGSTOP) is not waited on for the whole capture time: capture says so within
# seconds, and works again once the instance goes on.
kill -STOP "$keeper"
code=0; SECONDS=0
message=$(timeout 30 "$glintfold" capture 2>&1 >/dev/null) || code=$?
took=$SECONDS
kill -CONT "$keeper"
[ "$code" -ne 0 ] && [ "$code" -ne 124 ] || fail "capture beside a stopped instance exited with $code"
[ "$took" -le 8 ] || fail "capture waited ${took}s on a stopped instance"
grep -q "실행 중인 Glintfold(PID $keeper)가 3초 동안 답하지 않습니다" <<<"$message" ||
  fail "capture beside a stopped instance said: $message"
out=$(timeout 30 "$glintfold" capture 2>>"$work/log") || fail "capture failed once the instance went on"
[ -f "$out" ] || fail "capture printed '$out' once the instance went on"
echo "ok - beside a stopped instance, capture says so within seconds; once it goes on, capture works"

# Another program holding the name and not letting it go: a start says so and leaves, and the answer
# it gives to capture is not believed.
instance=$(owner_pid)
kill -TERM "$instance"
wait_for sh -c "! kill -0 $instance 2>/dev/null" || fail "the instance did not quit on SIGTERM"
"$squatter" /etc/passwd >"$work/squatter.log" 2>&1 &
pids+=($!)
wait_for grep -q ready "$work/squatter.log" || fail "the squatter did not start"
code=0; timeout 10 "$glintfold" --replace 2>"$work/refused" || code=$?
[ "$code" -eq 1 ] || fail "a start beside the squatter exited with $code"
grep -q '차지하고 놓지 않아 시작하지 않습니다' "$work/refused" || fail "a start beside the squatter said: $(cat "$work/refused")"
code=0; out=$("$glintfold" capture 2>"$work/believed") || code=$?
[ "$code" -ne 0 ] && [ -z "$out" ] || fail "capture believed the squatter: '$out' (exit $code)"
grep -q '다른 프로그램(PID' "$work/believed" || fail "capture beside the squatter said: $(cat "$work/believed")"
kill "${pids[-1]}"
echo "ok - beside a squatter on the name, a start leaves with a message and capture does not believe it"

# The desktop's launcher (DBusActivatable): a bus that knows the installed service file starts the
# program on the first org.freedesktop.Application call, which shows the library; the entry's
# "capture" action then captures through the same instance.
mkdir -p "$work/services"
sed "s|^Exec=[^ ]*|Exec=$glintfold|" "$service_in" >"$work/services/io.glintfold.Glintfold.service"
sed "s|<listen>|<servicedir>$work/services</servicedir>\n  <listen>|" "$(dirname "$0")/../support/bare-session-bus.conf" >"$work/activation.conf"
before=$(count)
export -f wait_for fail window_of viewable library_shown glintfold_windows count has
export captures
dbus-run-session --config-file="$work/activation.conf" -- bash -c '
  app() { gdbus call --session --dest io.glintfold.Glintfold --object-path /io/glintfold/Glintfold \
            --method "org.freedesktop.Application.$1" "${@:2}" >/dev/null; }
  app Activate "{}" || fail "the bus did not start the program for Activate"
  wait_for library_shown || fail "Activate did not show the library"
  app ActivateAction capture "[]" "{}" || fail "the capture action was refused"
  wait_for has '"$((before + 1))"' || fail "the capture action captured nothing"
  pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path / --method org.freedesktop.DBus.GetConnectionUnixProcessID io.glintfold.Glintfold | sed "s/.* \([0-9]*\),)/\1/")
  kill "$pid"
' || fail "D-Bus activation"
echo "ok - D-Bus activation: the launcher's Activate starts the program and shows the library, the capture action captures"

# Without a session bus nothing could keep the program the only one: it refuses to start.
code=0; env DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" timeout 10 "$glintfold" --replace 2>"$work/nobus" || code=$?
[ "$code" -eq 1 ] || fail "a start without a session bus exited with $code"
grep -q '세션 버스가 없어 시작하지 않습니다' "$work/nobus" || fail "a start without a bus said: $(cat "$work/nobus")"
echo "ok - without a session bus the tray program refuses to start, with a message"
echo "instance: all passed"
