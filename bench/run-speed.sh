#!/usr/bin/env bash
# Every speed ratio in one run, on the local disk and through the delayed share side by side: a
# simulation against find -printf, a restamp against find | xargs touch, the photo date of 1,000
# JPEGs against jhead -ts. Best of three each, with the peak memory and the threads
# stampwise-run ran on. Goals: locally at most 1.0, 1.0 and 0.2; through the share at most
# 0.3 for the simulation and the restamp.
#   bench/run-speed.sh   SHARE_FOLDERS: folders of 100 files read through the share (100);
#                        SHARE_DELAY_MS: delay of every request of the share (0.5)
#                        STAMPWISE_THREADS: passed on to stampwise-run, for its pool; the
#                        threads printed are counted from a run, not taken from it
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$here/runs.sh"
source "$here/share.sh"

share_folders=${SHARE_FOLDERS:-100}
share="$work-share"
"$here/make-tree.sh" "$work/tree-100k" 1000 100
"$here/make-tree.sh" "$work/tree-$((share_folders / 10))k" "$share_folders" 100
"$here/make-tree.sh" "$work/tree-1k" 10 100

# The photos are copied afresh on the local side before each run; the share sees the same files.
"$here/photo/make-photo.sh" "$work/photo.jpg"
if [ ! -e "$work/photos-original.complete" ]; then
  rm -rf "$work/photos-original"
  mkdir "$work/photos-original"
  for i in $(seq -w 1 1000); do cp "$work/photo.jpg" "$work/photos-original/p$i.jpg"; done
  touch "$work/photos-original.complete"
fi
fresh_photos() {
  rm -rf "$work/photos"
  cp -a "$work/photos-original" "$work/photos"
  sync
}

mount_share "$work" "$share"
load_before=$(uptime | sed 's/.*load average: //')

# measure_place PLACE TREE PHOTOS: the three pairs on one side.
measure_place() {
  local place=$1 tree=$2 photos=$3
  measure "find_$place" find "$tree" "${find_stamps[@]}"
  measure "simulate_$place" "$binary" "${simulate[@]}" "$tree"
  measure "touch_$place" bash -c 'touch_all "$0"' "$tree"
  measure "restamp_$place" "$binary" "${restamp[@]}" "$tree"
  fresh_photos
  measure_prepared "jhead_$place" fresh_photos "${jhead_date[@]}" "$photos"/*.jpg
  measure_prepared "photo_$place" fresh_photos "$binary" "${photo_date[@]}" "$photos"/*.jpg
  exiv2 -q -g Exif.Photo.DateTimeOriginal -Pv "$photos/p0001.jpg" | grep -q 2021:07:04 ||
    echo "warning: stampwise-run did not set the photo date ($place)" >&2
  printf -v "items_$place" '%s' "$(find "$tree" | wc -l)"
}
measure_place local "$work/tree-100k" "$work/photos"
measure_place share "$share/tree-$((share_folders / 10))k" "$share/photos"
threads_local=$(threads_used "$binary" "${simulate[@]}" "$work/tree-1k")
threads_share=$(threads_used "$binary" "${simulate[@]}" "$share/tree-1k")
# The share answers requests in flight at once: the same 1,000 stats one at a time and 16 at once.
stat_all() { printf '%s\0' "$1"/folder000?/* | xargs -0 -P "$2" -n 32 stat -c %s; }
export -f stat_all
measure stat_serial bash -c 'stat_all "$0" 1' "$share/tree-1k"
measure stat_parallel bash -c 'stat_all "$0" 16' "$share/tree-1k"
load_after=$(uptime | sed 's/.*load average: //')

mb() { awk "BEGIN { printf \"%.1f MB\", $1 / 1024 }"; }
row() {
  local work_name=$1 place=$2 items=$3 peer=$4 run=$5 goal=$6
  local peer_seconds=${peer}_${place}_seconds run_seconds=${run}_${place}_seconds
  local run_kib=${run}_${place}_kib
  printf '%-34s %-6s %8s %9.2f s %9.2f s %6s %6s %9s\n' "$work_name" "$place" "$items" \
    "${!peer_seconds}" "${!run_seconds}" "$(ratio "${!run_seconds}" "${!peer_seconds}")" \
    "$goal" "$(mb "${!run_kib}")"
}

echo "best of three; delayed share: ${share_delay_ms} ms a request, nothing kept by the kernel"
echo "stampwise-run threads: $threads_local locally, $threads_share through the share" \
  "(STAMPWISE_THREADS ${STAMPWISE_THREADS:-not set})"
echo "1,000 stats through the share: one at a time ${stat_serial_seconds} s, 16 at once ${stat_parallel_seconds} s"
echo "load average before: $load_before; after: $load_after"
printf '%-34s %-6s %8s %11s %11s %6s %6s %9s\n' work place items "other tool" stampwise ratio goal \
  "peak mem"
row "simulation / find -printf" local "$items_local" find simulate "<= 1.0"
row "" share "$items_share" find simulate "<= 0.3"
row "restamp / find | xargs touch" local "$items_local" touch restamp "<= 1.0"
row "" share "$items_share" touch restamp "<= 0.3"
row "photo date of 1,000 JPEGs / jhead" local 1000 jhead photo "<= 0.2"
row "" share 1000 jhead photo "-"
