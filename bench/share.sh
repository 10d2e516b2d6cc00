# The delayed share (bench/slow-share): mount_share SOURCE MOUNTPOINT mounts it for the rest of
# the script. SHARE_DELAY_MS is the delay of every request (0.5), SLOW_SHARE the binary.
slow_share=${SLOW_SHARE:-$build/bench/slow-share/slow-share}
share_delay_ms=${SHARE_DELAY_MS:-0.5}
[ -x "$slow_share" ] || {
  echo "build slow-share first, which needs libfuse3-dev (looked for $slow_share)" >&2
  exit 1
}

mount_share() {
  local source=$1 mountpoint=$2
  mkdir -p "$mountpoint"
  if mountpoint -q "$mountpoint"; then fusermount3 -u "$mountpoint"; fi
  # Nothing is kept by the kernel: every name and every status is asked for again.
  "$slow_share" -o "delay_ms=$share_delay_ms,attr_timeout=0,entry_timeout=0,negative_timeout=0" \
    "$source" "$mountpoint"
  trap "fusermount3 -u '$mountpoint'" EXIT
}
