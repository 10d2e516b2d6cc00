# Shared by the run benchmarks: where the binary and the trees are, and how a command is timed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${BUILD:-$root/build-run}
binary=${STAMPWISE_RUN:-$build/src/app/run/stampwise-run}
work=${BENCH_DIR:-/tmp/stampwise-bench}
mkdir -p "$work"
[ -x "$binary" ] || { echo "build stampwise-run first (looked for $binary)" >&2; exit 1; }

# Settings of their own: the user's store is neither read nor written.
export STAMPWISE_REGISTRY="$work/settings.reg"
export TZ=UTC LC_ALL=C

# measure NAME COMMAND...: best of three wall-clock times (seconds) and the peak memory (KiB)
# of that run, into the variables NAME_seconds and NAME_kib.
measure() {
  local name=$1
  shift
  local best= best_kib=
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
    read -r seconds kib <"$work/time.txt"
    if [ -z "$best" ] || awk "BEGIN { exit !($seconds < $best) }"; then
      best=$seconds
      best_kib=$kib
    fi
  done
  printf -v "${name}_seconds" '%s' "$best"
  printf -v "${name}_kib" '%s' "$best_kib"
}

ratio() { awk "BEGIN { printf \"%.2f\", ($1) / ($2 > 0 ? $2 : 0.001) }"; }
