#!/usr/bin/env bash
# System calls per item on one tree of 1,010 items: the restamp against find | xargs touch, the
# simulation against find -printf, each by call for stampwise-run.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$here/runs.sh"

tree="$work/tree-1k"
"$here/make-tree.sh" "$tree" 10 100
items=$(find "$tree" | wc -l)

# A full trace rather than strace -c, which leaves out the calls it has no name for
# (getxattrat on strace 6.1); one line per call, named before its "(", unknown ones as
# syscall_0x...
count_calls() {
  local name=$1
  shift
  strace -f -qq -o "$work/strace.txt" "$@" >/dev/null 2>&1 || true
  sed -E 's/^[0-9]+ +//' "$work/strace.txt" | grep -v -E '^(\+\+\+|---|<\.\.\.)' |
    sed -E 's/\(.*//' >"$work/calls-$name.txt"
  wc -l <"$work/calls-$name.txt"
}

by_call() {
  sort "$work/calls-$1.txt" | uniq -c | sort -n -r | head -12 |
    awk -v items="$items" '{ printf "    %-16s %6.2f\n", $2, $1 / items }'
}

# Traced, every call is slow enough for the pools to take the reads and the writes as they would
# a share's: the traced runs make each in its turn on one thread, and the threads' own calls
# (futex) are counted untraced below, where perf is at hand.
export STAMPWISE_THREADS=1
restamp_calls=$(count_calls restamp "$binary" "${restamp[@]}" "$tree")
touch_calls=$(count_calls touch bash -c 'touch_all "$0"' "$tree")
simulate_calls=$(count_calls simulate "$binary" "${simulate[@]}" "$tree")
find_calls=$(count_calls find find "$tree" "${find_stamps[@]}")

echo "system calls per item over $items items (syscall_0x1d0 is getxattrat)"
echo "  restamp:    find | xargs touch $(ratio "$touch_calls" "$items"), stampwise-run $(ratio "$restamp_calls" "$items")"
by_call restamp
echo "  simulation: find -printf $(ratio "$find_calls" "$items"), stampwise-run $(ratio "$simulate_calls" "$items")"
by_call simulate

# Untraced, as the runs are made: every call the kernel saw, the pools' hand-over among them.
if command -v perf >/dev/null && perf stat -e raw_syscalls:sys_enter true >/dev/null 2>&1; then
  unset STAMPWISE_THREADS
  untraced() {
    perf stat -x, -e raw_syscalls:sys_enter,syscalls:sys_enter_futex -o "$work/perf.txt" "$@" \
      >/dev/null 2>&1 || true
    awk -F, -v items="$items" '/sys_enter/ { printf " %.2f", $1 / items }' "$work/perf.txt"
  }
  echo "untraced, with the threads (all calls, futex): restamp$(untraced "$binary" "${restamp[@]}" "$tree")," \
    "simulation$(untraced "$binary" "${simulate[@]}" "$tree")"
fi
