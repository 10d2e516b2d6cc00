# Shared by the run benchmarks: where the binary and the trees are, and how a command is timed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${BUILD:-$root/build-run}
binary=${STAMPWISE_RUN:-$build/src/app/run/stampwise-run}
work=${BENCH_DIR:-/tmp/stampwise-bench}
mkdir -p "$work"
[ -x "$binary" ] || { echo "build stampwise-run first (looked for $binary)" >&2; exit 1; }

# Settings and a state folder (the recovery journal) of their own: the user's are neither read
# nor written.
export STAMPWISE_REGISTRY="$work/settings.reg" XDG_STATE_HOME="$work/state"
export TZ=UTC LC_ALL=C

# measure NAME COMMAND...: best of three wall-clock times (seconds) and the peak memory (KiB,
# the maximum resident set size /usr/bin/time -v reports) of that run, into the variables
# NAME_seconds and NAME_kib.
measure() { measure_prepared "$1" true "${@:2}"; }

# measure_prepared NAME PREPARE COMMAND...: the same, with PREPARE run untimed before each run.
measure_prepared() {
  local name=$1 prepare=$2
  shift 2
  local best= best_kib= seconds kib status
  for _ in 1 2 3; do
    "$prepare"
    /usr/bin/time -f '%e %M %x' -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
    read -r seconds kib status < <(tail -n 1 "$work/time.txt")
    # A run that failed early would pass for a fast one.
    [ "$status" = 0 ] || echo "warning: $name ended with status $status" >&2
    if [ -z "$best" ] || awk "BEGIN { exit !($seconds < $best) }"; then
      best=$seconds
      best_kib=$kib
    fi
  done
  printf -v "${name}_seconds" '%s' "$best"
  printf -v "${name}_kib" '%s' "$best_kib"
}

ratio() { awk "BEGIN { printf \"%.2f\", ($1) / ($2 > 0 ? $2 : 0.001) }"; }

# threads_used COMMAND...: how many threads the command ran on, its first one counted.
threads_used() {
  strace -f -qq -e trace=clone,clone3 -o "$work/threads.txt" "$@" >/dev/null 2>&1 || true
  echo $((1 + $(grep -c CLONE_THREAD "$work/threads.txt" || true)))
}
