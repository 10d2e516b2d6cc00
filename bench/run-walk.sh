#!/usr/bin/env bash
# A simulated run over 100,000 files in 1,000 folders against find printing the same stamps.
# Goal: ratio at most 2.0, peak memory flat in the number of items.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$here/runs.sh"

big="$work/tree-100k"
small="$work/tree-10k"
"$here/make-tree.sh" "$big" 1000 100
"$here/make-tree.sh" "$small" 100 100

measure find find "$big" "${find_stamps[@]}"
measure run "$binary" "${simulate[@]}" "$big"
measure run_small "$binary" "${simulate[@]}" "$small"

echo "walk of 101,000 items (simulation, time stamps on, sub-folders on)"
echo "  find -printf:       ${find_seconds} s, ${find_kib} KiB peak"
echo "  stampwise-run:      ${run_seconds} s, ${run_kib} KiB peak"
echo "  ratio:              $(ratio "$run_seconds" "$find_seconds")  (goal <= 2.0)"
echo "  peak memory 10,100 items: ${run_small_kib} KiB; 101,000 items: ${run_kib} KiB"
