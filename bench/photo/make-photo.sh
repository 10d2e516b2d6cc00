#!/usr/bin/env bash
# Makes the benchmark photo once: 760x580, about 180 KB, three EXIF dates, a sub-second tag and
# XMP dates, so every tool has the same dates to find and rewrite.
# Usage: bench/photo/make-photo.sh FILE
set -euo pipefail
photo=$1
[ -s "$photo" ] && exit 0
convert -size 760x580 plasma:fractal -quality 92 "$photo.tmp.jpg"
exiftool -q -overwrite_original \
  -DateTimeOriginal="2019:05:06 07:08:09" -CreateDate="2019:05:06 07:08:09" \
  -ModifyDate="2019:05:06 07:08:09" -SubSecTimeOriginal=123 \
  -XMP-exif:DateTimeOriginal="2019:05:06 07:08:09" -XMP-xmp:CreateDate="2019:05:06 07:08:09" \
  -XMP-tiff:DateTime="2019:05:06 07:08:09" "$photo.tmp.jpg"
mv "$photo.tmp.jpg" "$photo"
