#!/usr/bin/env bash
# A real run that sets the modified and accessed stamps of every file and folder from entered
# values, against find | xargs touch doing the same (system calls per item: run-calls.sh).
# Goal: ratio at most 1.5.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$here/runs.sh"

big="$work/tree-100k"
"$here/make-tree.sh" "$big" 1000 100

measure touch bash -c 'touch_all "$0"' "$big"
measure run "$binary" "${restamp[@]}" "$big"

echo "restamp of 101,000 items (modified and accessed, files and folders)"
echo "  find | xargs touch: ${touch_seconds} s"
echo "  stampwise-run:      ${run_seconds} s, ${run_kib} KiB peak"
echo "  ratio:              $(ratio "$run_seconds" "$touch_seconds")  (goal <= 1.5)"
