#!/usr/bin/env bash
# Sets the photo date of 1,000 JPEGs (about 180 KB each, three EXIF dates, a sub-second tag,
# XMP dates) with stampwise-run, jhead, exiv2 and exiftool, each on fresh copies, and prints
# the times and their ratios to jhead's.
#   bench/photo/run.sh [COUNT]        (STAMPWISE_RUN names a built stampwise-run)
set -euo pipefail

count=${1:-1000}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run=${STAMPWISE_RUN:-}
if [ -z "$run" ]; then
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSTAMPWISE_BUILD_UI=OFF -DSTAMPWISE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$root/build-bench" --target stampwise-run -j8 >/dev/null
  run=$root/build-bench/src/app/run/stampwise-run
fi

# One photo, copied: the content is the same for every tool.
convert -size 760x580 plasma:fractal -quality 92 "$work/base.jpg"
exiftool -q -overwrite_original \
  -DateTimeOriginal="2019:05:06 07:08:09" -CreateDate="2019:05:06 07:08:09" \
  -ModifyDate="2019:05:06 07:08:09" -SubSecTimeOriginal=123 \
  -XMP-exif:DateTimeOriginal="2019:05:06 07:08:09" -XMP-xmp:CreateDate="2019:05:06 07:08:09" \
  -XMP-tiff:DateTime="2019:05:06 07:08:09" "$work/base.jpg"
echo "photo: $(stat -c %s "$work/base.jpg") bytes, $count copies per tool"

fresh_copies() {
  rm -rf "$work/photos"
  mkdir "$work/photos"
  for i in $(seq -w 1 "$count"); do cp "$work/base.jpg" "$work/photos/p$i.jpg"; done
  sync
}

# Wall-clock seconds of one command over all copies.
timed() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME"
date_set=(--set 'File Settings\DateTime=1' --set 'File Settings\PhotoDate=1' --set 'File Settings\PhotoTime=1'
          --set 'File Settings\PhotoValue=2021-07-04 09:15:00')
for stamp in Created Modified Accessed; do
  date_set+=(--set "File Settings\\${stamp}Date=0" --set "File Settings\\${stamp}Time=0")
done

declare -A seconds
fresh_copies; seconds[stampwise-run]=$(timed "$run" "${date_set[@]}" "$work"/photos/*.jpg)
exiv2 -q -g Exif.Photo.DateTimeOriginal -Pv "$work/photos/p$(seq -w 1 "$count" | head -1).jpg" | grep -q 2021:07:04 \
  || { echo "stampwise-run did not set the date" >&2; exit 1; }
fresh_copies; seconds[jhead]=$(timed jhead -ts2021:07:04-09:15:00 "$work"/photos/*.jpg)
fresh_copies; seconds[exiv2]=$(timed exiv2 -M"set Exif.Photo.DateTimeOriginal 2021:07:04 09:15:00" \
  -M"set Exif.Photo.DateTimeDigitized 2021:07:04 09:15:00" -M"set Exif.Image.DateTime 2021:07:04 09:15:00" \
  "$work"/photos/*.jpg)
fresh_copies; seconds[exiftool]=$(timed exiftool -q -overwrite_original -AllDates="2021:07:04 09:15:00" "$work/photos")

printf '%-14s %10s %14s\n' tool seconds "ratio to jhead"
for tool in stampwise-run jhead exiv2 exiftool; do
  printf '%-14s %10.3f %14.2f\n' "$tool" "${seconds[$tool]}" "$(echo "${seconds[$tool]} / ${seconds[jhead]}" | bc -l)"
done
