#!/usr/bin/env bash
# The desktop window against the console front end on the same run: a simulation with time-stamp
# settings and sub-folders over 100,000 files in 1,000 folders, detailed logging on, so the
# report window ends up holding 101,000 rows. The window runs offscreen and is driven by its
# STAMPWISE_AUTORUN hook (see src/ui/dev_hooks/autorun.cpp), which starts the run as soon as
# the event loop runs and ends the program after it.
# Goal: window time at most 1.5 times the console's; Cancel pressed during the run ends it
# within 100 ms.
# Usage: bench/ui/run.sh   (BUILD names the build folder, BENCH_DIR the work folder)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD:-$root/build}
console=$build/src/app/run/stampwise-run
window=$build/src/app/stampwise/stampwise
work=${BENCH_DIR:-/tmp/stampwise-bench}
"$root/scripts/build-with-dev-hooks" "$build" stampwise stampwise-run >/dev/null
mkdir -p "$work"
export STAMPWISE_REGISTRY="$work/ui-settings.reg"
export TZ=UTC LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

tree="$work/tree-100k"
"$root/bench/make-tree.sh" "$tree" 1000 100

overrides=('Folder Settings\SubDir=1'
           'File Settings\DateTime=1' 'Folder Settings\DateTime=1'
           'File Settings\ModifiedValue=2010-10-10 10:10:10'
           'Folder Settings\ModifiedValue=2010-10-10 10:10:10'
           'Global Settings\OtherDetail=1')
set_args=()
for o in "${overrides[@]}"; do set_args+=(--set "$o"); done

# best of three: seconds and peak KiB into NAME_seconds / NAME_kib
measure() {
  local name=$1 best= best_kib=
  shift
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$work/ui-time.txt" "$@" >/dev/null 2>&1 || true
    read -r seconds kib <"$work/ui-time.txt"
    if [ -z "$best" ] || awk "BEGIN { exit !($seconds < $best) }"; then best=$seconds best_kib=$kib; fi
  done
  printf -v "${name}_seconds" '%s' "$best"
  printf -v "${name}_kib" '%s' "$best_kib"
}

measure console "$console" --simulate "${set_args[@]}" "$tree"
selection=$(printf '0|%s|' "$tree")
measure window env STAMPWISE_AUTORUN=simulate \
  STAMPWISE_AUTORUN_SET="$(printf '%s\n' "${overrides[@]}")" "$window" "$selection"

echo "simulated run over 101,000 items, detailed logging on"
echo "  stampwise-run:          ${console_seconds} s, ${console_kib} KiB peak"
echo "  stampwise (offscreen):  ${window_seconds} s, ${window_kib} KiB peak (101,000 report rows)"
echo "  ratio window/console:   $(awk "BEGIN { printf \"%.2f\", $window_seconds / ($console_seconds > 0 ? $console_seconds : 0.001) }")  (goal <= 1.5)"
cancel_line=$(env STAMPWISE_AUTORUN=simulate STAMPWISE_AUTORUN_CANCEL_MS=300 \
  STAMPWISE_AUTORUN_SET="$(printf '%s\n' "${overrides[@]}")" "$window" "$selection" 2>&1 >/dev/null |
  grep 'cancel took effect' || echo 'cancel: no figure')
echo "  Cancel pressed 300 ms into the run: $cancel_line  (goal <= 100 ms)"
