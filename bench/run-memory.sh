#!/usr/bin/env bash
# Peak memory of a simulation (time stamps on, sub-folders on) over 1,001,001 items, 1,000
# folders of 1,000 files, against the same over 101,000 and 10,100 items. Goal: flat, within a
# few megabytes of the smallest. The million-file tree takes about 1,000,000 inodes.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$here/runs.sh"

"$here/make-tree.sh" "$work/tree-1m" 1000 1000
"$here/make-tree.sh" "$work/tree-100k" 1000 100
"$here/make-tree.sh" "$work/tree-10k" 100 100

echo "simulation, best of three: items, seconds, peak memory"
for size in 10k 100k 1m; do
  measure run "$binary" "${simulate[@]}" "$work/tree-$size"
  printf '  %-10s %8.2f s %8.1f MB\n' "$size" "$run_seconds" "$(awk "BEGIN { print $run_kib / 1024 }")"
done
