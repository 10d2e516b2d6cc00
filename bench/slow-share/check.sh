#!/usr/bin/env bash
# Checks the share against the plain disk: two copies of one tree, one changed directly and one
# through the share, by stampwise-run (a restamp; attributes and upper-case names) and by find,
# touch, chmod, mv and setfattr, must end the same, with the same log and the same file-system
# calls failing. A call that fails only through the share (a rename flag or an xattr not passed
# on) would make the benchmark time other work than on the disk.
# Usage: check.sh SLOW_SHARE STAMPWISE_RUN; exits 77 where FUSE cannot be mounted; KEEP=1
# keeps its work folder.
set -euo pipefail
slow_share=$1
run=$2
if [ ! -c /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
  echo "skipped: no FUSE here"
  exit 77
fi
if ! strace -qq -o /dev/null true 2>/dev/null; then
  echo "skipped: strace cannot trace here"
  exit 77
fi
work=$(mktemp -d)
mnt=$work/mnt
cleanup() {
  if mountpoint -q "$mnt"; then fusermount3 -u "$mnt"; fi
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
export STAMPWISE_REGISTRY=$work/settings.reg XDG_STATE_HOME=$work/state TZ=UTC LC_ALL=C

original=$work/original
mkdir -p "$original/docs/deeper" "$original/empty"
printf 'report\n' >"$original/docs/report.txt"
printf 'notes\n' >"$original/docs/notes.md"
printf 'deep\n' >"$original/docs/deeper/a.txt"
printf 'top\n' >"$original/lower.txt"
# The upper-case rename of twin.txt must fail: RENAME_NOREPLACE has to reach the disk.
printf 'twin\n' >"$original/twin.txt"
printf 'TWIN\n' >"$original/TWIN.TXT"
ln "$original/docs/notes.md" "$original/docs/hard.md"
ln -s report.txt "$original/docs/link"
setfattr -n user.origin -v kept "$original/docs/report.txt"
source "$(dirname "${BASH_SOURCE[0]}")/../runs.sh"
attributes=(--set 'Folder Settings\SubDir=1' --set 'File Settings\Hidden=1' --set 'File Settings\ReadOnly=1'
            --set 'Folder Settings\Archive=1' --set 'File Settings\NameList=32')
file_calls='statx|openat|newfstatat|getdents64|syscall_0x1d0|getxattrat|[lf]?getxattr|[lf]?listxattr'
file_calls+='|[lf]?setxattr|[lf]?removexattr|utimensat|fchmod|fchmodat|renameat2?|rename|unlinkat'
file_calls+='|readlinkat|readlink|flock|fsync|ftruncate|statfs|fstatfs'

# The file-system calls of a run that failed, by name and errno, but for ENODATA (no such
# attribute). The calls that succeed, and the attributes looked for, may differ: the created
# time the disk shows and the share cannot steers some of them.
failures() {
  cat "$@" | grep -E "^($file_calls)\(" |
    sed -n -E 's/^([a-z0-9_]+)\(.*\) += -1 (E[A-Z0-9]+).*$/\1 \2/p' | grep -v ' ENODATA$' |
    sort | uniq -c
}

# Every entry's kind, mode, links, size and times; a file's access time too; a .hidden file
# without its times, which are when the run wrote it.
listing() {
  find . \( -name .hidden -printf '%p %y %m %n %s\n' \) -o \
    \( -type f -printf '%p %y %m %n %s %T@ %A@\n' \) -o -printf '%p %y %m %n %s %T@ %l\n'
}

# Every extended attribute of an entry; of user.DOSATTRIB only the attribute bits it opens with,
# as the created time after them comes from the birth time the share cannot show.
xattrs() {
  echo "$1 $(getfattr -h --only-values -n user.DOSATTRIB "$1" 2>/dev/null | tr '\0' '\n' | sed -n 1p)"
  getfattr -h -d -m - --absolute-names "$1" 2>/dev/null | grep -v -e '^# file' -e '^user.DOSATTRIB=' -e '^$' || true
}

change() {
  local side=$1 tree=$2
  touch -m -d '2012-12-12 12:12:12' "$tree/lower.txt"
  chmod 640 "$tree/docs/deeper/a.txt"
  mv "$tree/docs/deeper/a.txt" "$tree/docs/deeper/b.txt"
  setfattr -n user.comment -v hello "$tree/docs/notes.md"
  setfattr -x user.origin "$tree/docs/report.txt"
  for step in attributes restamp; do
    local -n settings=$step
    # A file per thread: a call another thread interrupts would be split in two lines. Reads
    # made ahead (on the share only, as its requests are slow) would order the calls by timing:
    # each side reads each item in its turn.
    STAMPWISE_THREADS=1 strace -ff -qq -o "$work/$side.$step.trace" "$run" "${settings[@]}" "$tree" |
      sed -E "s#$tree#TREE#g; s/^(Processing (started|ended):).*/\1/" >"$work/$side.$step.log" || true
    failures "$work/$side.$step.trace".* >"$work/$side.$step.failures"
  done
  (cd "$tree" && listing | sort) >"$work/$side.listing"
  (cd "$tree" && find . | sort | while read -r entry; do xattrs "$entry"; done) >"$work/$side.xattrs"
}

find "$original" -exec touch -h -d '2015-05-05 05:05:05' {} +
cp -a "$original" "$work/plain"
cp -a "$original" "$work/source"
mkdir "$mnt"
if ! "$slow_share" -o delay_ms=0.05 "$work/source" "$mnt"; then
  echo "skipped: the share could not be mounted here"
  exit 77
fi

change plain "$work/plain"
change share "$mnt"

failed=0
for result in restamp.log attributes.log restamp.failures attributes.failures listing xattrs; do
  diff -u "$work/plain.$result" "$work/share.$result" || failed=1
done
# Stampwise checks identity by device and inode: both must be the source's, one for hard links.
inode() { stat -c %i "$1"; }
if [ "$(inode "$mnt/docs/HARD.MD")" != "$(inode "$work/source/docs/NOTES.MD")" ]; then
  echo "inode numbers differ through the share" >&2
  failed=1
fi
exit $failed
