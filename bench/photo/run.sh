#!/usr/bin/env bash
# Sets the photo date of 1,000 JPEGs (about 180 KB each, three EXIF dates, a sub-second tag,
# XMP dates) with stampwise-run, jhead, exiv2 and exiftool, each on fresh copies, best of three,
# and prints the times and their ratios to jhead's. Two sets of photos: XMP packets with the
# padding writers leave (stampwise-run patches the dates in place), and compact packets without
# it (the dates grow the packet, which moves the image: stampwise-run writes through its
# journal). Then a HEIC set (dates in the Exif and XMP items) and an MP4 set (movie and track
# header times), each against exiftool doing the same, patched in place.
#   bench/photo/run.sh [COUNT]        (STAMPWISE_RUN names a built stampwise-run; STAMPWISE_RUN_BEFORE
#                                      another one, measured in the same run for a comparison)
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
before=${STAMPWISE_RUN_BEFORE:-}

# One photo, copied: the content is the same for every tool. Written twice: with the padding
# exiftool leaves in a packet, and as compact as it writes one.
convert -size 760x580 plasma:fractal -quality 92 "$work/image.jpg"
for set in padded tight; do
  compact=()
  [ "$set" = tight ] && compact=(-api Compact=NoPadding,NoIndent,NoNewline,Shorthand)
  cp "$work/image.jpg" "$work/$set.jpg"
  exiftool -q -overwrite_original "${compact[@]}" \
    -DateTimeOriginal="2019:05:06 07:08:09" -CreateDate="2019:05:06 07:08:09" \
    -ModifyDate="2019:05:06 07:08:09" -SubSecTimeOriginal=123 \
    -XMP-exif:DateTimeOriginal="2019:05:06 07:08:09" -XMP-xmp:CreateDate="2019:05:06 07:08:09" \
    -XMP-tiff:DateTime="2019:05:06 07:08:09" "$work/$set.jpg"
done
echo "photo: $(stat -c %s "$work/padded.jpg") bytes ($(stat -c %s "$work/tight.jpg") with a compact packet), $count copies per tool"

# fresh_copies SET [EXTENSION]: COUNT copies of $work/SET.EXTENSION (jpg when not given).
fresh_copies() {
  local extension=${2:-jpg}
  rm -rf "$work/photos"
  mkdir "$work/photos"
  for i in $(seq -w 1 "$count"); do cp "$work/$1.$extension" "$work/photos/p$i.$extension"; done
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

export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
mkdir -p "$XDG_CONFIG_HOME"
date_set=(--set 'File Settings\DateTime=1' --set 'File Settings\PhotoDate=1' --set 'File Settings\PhotoTime=1'
          --set 'File Settings\PhotoValue=2021-07-04 09:15:00')
for stamp in Created Modified Accessed; do
  date_set+=(--set "File Settings\\${stamp}Date=0" --set "File Settings\\${stamp}Time=0")
done
# The name seq -w gives the first copy (no pipe into head: under pipefail, seq's SIGPIPE ends the run).
first=$work/photos/p$(printf "%0${#count}d" 1).jpg

declare -A command
command[stampwise-run]="$run"
tools=(stampwise-run)
if [ -n "$before" ]; then command[before]="$before"; tools+=(before); fi
tools+=(jhead exiv2 exiftool)

# Best of three wall-clock runs of tool over fresh copies of the photo set.
best_of_three() {
  local tool=$1 set=$2 best="" seconds
  for _ in 1 2 3; do
    fresh_copies "$set"
    case $tool in
      stampwise-run | before) seconds=$(timed "${command[$tool]}" "${date_set[@]}" "$work"/photos/*.jpg) ;;
      jhead) seconds=$(timed jhead -ts2021:07:04-09:15:00 "$work"/photos/*.jpg) ;;
      exiv2) seconds=$(timed exiv2 -M"set Exif.Photo.DateTimeOriginal 2021:07:04 09:15:00" \
        -M"set Exif.Photo.DateTimeDigitized 2021:07:04 09:15:00" -M"set Exif.Image.DateTime 2021:07:04 09:15:00" \
        "$work"/photos/*.jpg) ;;
      exiftool) seconds=$(timed exiftool -q -overwrite_original -AllDates="2021:07:04 09:15:00" "$work/photos") ;;
    esac
    if [ "$tool" = stampwise-run ]; then
      exiv2 -q -g Exif.Photo.DateTimeOriginal -Pv "$first" | grep -q 2021:07:04 \
        || { echo "stampwise-run did not set the date" >&2; exit 1; }
      # The compact packet grew, the padded one did not.
      if [ "$set" = tight ] && [ "$(stat -c %s "$first")" -le "$(stat -c %s "$work/tight.jpg")" ]; then
        echo "the compact packet did not grow" >&2; exit 1
      fi
    fi
    if [ -z "$best" ] || [ "$(echo "$seconds < $best" | bc -l)" = 1 ]; then best=$seconds; fi
  done
  echo "$best"
}

for set in padded tight; do
  declare -A seconds=()
  for tool in "${tools[@]}"; do seconds[$tool]=$(best_of_three "$tool" "$set"); done
  echo
  echo "$set XMP packets:"
  printf '%-14s %10s %14s\n' tool seconds "ratio to jhead"
  for tool in "${tools[@]}"; do
    printf '%-14s %10.3f %14.2f\n' "$tool" "${seconds[$tool]}" "$(echo "${seconds[$tool]} / ${seconds[jhead]}" | bc -l)"
  done
done

# A HEIC encoded from the photo, its dates in the Exif item and in the XMP item, and a two-second
# MP4 with a creation time; both patched in place by stampwise-run.
heif-enc -q 60 "$work/padded.jpg" -o "$work/photo.heic" >/dev/null
ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=2 -f lavfi \
  -i sine=f=440:duration=2 -c:v mpeg4 -c:a aac -metadata creation_time=2019-05-06T07:08:09Z \
  "$work/video.mp4"
echo
echo "HEIC: $(stat -c %s "$work/photo.heic") bytes, MP4: $(stat -c %s "$work/video.mp4") bytes, $count copies per tool"

video_dates=(-api QuickTimeUTC=1)
for tag in CreateDate ModifyDate TrackCreateDate TrackModifyDate MediaCreateDate MediaModifyDate; do
  video_dates+=("-$tag=2021:07:04 09:15:00")
done

# Best of three wall-clock runs of tool (stampwise-run or exiftool) over fresh copies of set.
best_of_three_container() {
  local tool=$1 set=$2 extension=$3 best="" seconds
  local first_copy=$work/photos/p$(printf "%0${#count}d" 1).$extension
  for _ in 1 2 3; do
    fresh_copies "$set" "$extension"
    if [ "$tool" = exiftool ]; then
      if [ "$extension" = mp4 ]; then
        seconds=$(timed exiftool -q -overwrite_original "${video_dates[@]}" "$work/photos")
      else
        seconds=$(timed exiftool -q -overwrite_original -AllDates="2021:07:04 09:15:00" "$work/photos")
      fi
    else
      seconds=$(timed "${command[$tool]}" "${date_set[@]}" "$work"/photos/*."$extension")
      exiftool -q -q -s3 -api QuickTimeUTC=1 -CreateDate "$first_copy" | grep -q 2021:07:04 \
        || { echo "$tool did not set the date of $set" >&2; exit 1; }
    fi
    if [ -z "$best" ] || [ "$(echo "$seconds < $best" | bc -l)" = 1 ]; then best=$seconds; fi
  done
  echo "$best"
}

container_tools=(stampwise-run)
if [ -n "$before" ]; then container_tools+=(before); fi
container_tools+=(exiftool)
for set in photo:heic video:mp4; do
  declare -A seconds=()
  for tool in "${container_tools[@]}"; do
    seconds[$tool]=$(best_of_three_container "$tool" "${set%%:*}" "${set##*:}")
  done
  echo
  echo "${set##*:} files:"
  printf '%-14s %10s %17s\n' tool seconds "ratio to exiftool"
  for tool in "${container_tools[@]}"; do
    printf '%-14s %10.3f %17.3f\n' "$tool" "${seconds[$tool]}" \
      "$(echo "${seconds[$tool]} / ${seconds[exiftool]}" | bc -l)"
  done
done
