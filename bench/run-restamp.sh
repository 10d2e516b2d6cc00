#!/usr/bin/env bash
# A real run that sets the modified and accessed stamps of every file and folder from entered
# values, against find | xargs touch doing the same; then the system calls per item.
# Goal: ratio at most 1.5.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

big="$work/tree-100k"
small="$work/tree-1k"
"$here/make-tree.sh" "$big" 1000 100
"$here/make-tree.sh" "$small" 10 100

stamp='2010-10-10 10:10:10'
restamp=(--set 'Folder Settings\SubDir=1'
         --set 'File Settings\DateTime=1' --set 'Folder Settings\DateTime=1'
         --set 'File Settings\CreatedDate=0' --set 'File Settings\CreatedTime=0'
         --set 'Folder Settings\CreatedDate=0' --set 'Folder Settings\CreatedTime=0'
         --set "File Settings\\ModifiedValue=$stamp" --set "File Settings\\AccessedValue=$stamp"
         --set "Folder Settings\\ModifiedValue=$stamp" --set "Folder Settings\\AccessedValue=$stamp")
touch_all() { find "$1" -print0 | xargs -0 touch -m -a -d "$stamp"; }
export -f touch_all
export stamp

measure touch bash -c 'touch_all "$0"' "$big"
measure run "$binary" "${restamp[@]}" "$big"

echo "restamp of 101,000 items (modified and accessed, files and folders)"
echo "  find | xargs touch: ${touch_seconds} s"
echo "  stampwise-run:      ${run_seconds} s, ${run_kib} KiB peak"
echo "  ratio:              $(ratio "$run_seconds" "$touch_seconds")  (goal <= 1.5)"

items=$(find "$small" | wc -l)
# A full trace, since strace -c leaves out calls it has no name for (getxattrat on older
# strace); one line per call, named before its "(", unknown ones as syscall_0x...
count_calls() {
  strace -f -qq -o "$work/strace.txt" "$@" >/dev/null 2>&1 || true
  sed -E 's/^[0-9]+ +//' "$work/strace.txt" | grep -v -E '^(\+\+\+|---|<\.\.\.)' |
    sed -E 's/\(.*//' >"$work/calls.txt"
  wc -l <"$work/calls.txt"
}
run_calls=$(count_calls "$binary" "${restamp[@]}" "$small")
cp "$work/calls.txt" "$work/calls-run.txt"
touch_calls=$(count_calls bash -c 'touch_all "$0"' "$small")
echo "system calls per item over $items items:"
echo "  find | xargs touch: $(ratio "$touch_calls" "$items")"
echo "  stampwise-run:      $(ratio "$run_calls" "$items")"
echo "  stampwise-run by call (syscall_0x1d0 is getxattrat):"
sort "$work/calls-run.txt" | uniq -c | sort -n -r | head -12 |
  awk -v items="$items" '{ printf "    %-16s %6.2f\n", $2, $1 / items }'
