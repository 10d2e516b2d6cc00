#!/bin/sh
# A launcher started from a file manager has no terminal: its failure must reach the desktop's
# notifications. A private session bus carries it to a recording stand-in of the service.
# Usage: launcher_notification_test.sh STAMPWISE_SHELL NOTIFICATION_RECORDER
set -eu
launcher=$1
recorder=$2
command -v dbus-daemon >/dev/null || { echo "dbus-daemon is missing (scripts/install-deps)"; exit 77; }

work=$(mktemp -d)
bus_pid=
recorder_pid=
cleanup() {
  [ -z "$recorder_pid" ] || kill "$recorder_pid" 2>/dev/null || true
  [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

wait_for() {  # file, what
  local tries=0
  until [ -s "$1" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { echo "$2 did not start"; exit 1; }
    sleep 0.1
  done
}
# The daemon prints its address once it listens.
dbus-daemon --session --nofork --address="unix:path=$work/bus" --print-address=1 >"$work/address" &
bus_pid=$!
wait_for "$work/address" "the session bus"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
"$recorder" "$work/record" "$work/ready" &
recorder_pid=$!
wait_for "$work/ready" "the stand-in service"

# A program that ends at once never asks for the selection: the launcher fails.
status=0
STAMPWISE_PROGRAM=/bin/true "$launcher" -- "$work" 2>"$work/stderr" </dev/null || status=$?
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; exit 1; }
grep -q "ended before it asked for the selection" "$work/stderr" ||
  { echo "standard error lacks the reason:"; cat "$work/stderr"; exit 1; }
[ -s "$work/record" ] || { echo "no notification was shown"; exit 1; }
expected="Stampwise could not be started
/bin/true ended before it asked for the selection"
[ "$(cat "$work/record")" = "$expected" ] ||
  { echo "notification:"; cat "$work/record"; echo "expected:"; echo "$expected"; exit 1; }
echo "the launcher's failure was shown on the desktop"
