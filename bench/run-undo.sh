#!/usr/bin/env bash
# The undo of a real run against the run itself, on the same items: the restamp of 101,000 files
# and folders (modified and accessed), the name case of the same tree, and the photo date of
# 1,000 JPEGs (XMP packets padded, so the dates are patched in place). Each pair runs three
# times, the undo after its run; the best of each, their ratio, the record's size per item and
# both peak memories.
#   bench/run-undo.sh [PHOTOS]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$here/runs.sh"

photos=${1:-1000}
tree="$work/tree-100k"
"$here/make-tree.sh" "$tree" 1000 100
runs="$XDG_STATE_HOME/stampwise/runs"

# pair NAME PATH RUN-OPTIONS...: best of three of the run and of its undo, and the size of the
# run's record; into NAME_run, NAME_undo, NAME_run_kib, NAME_undo_kib, NAME_record.
pair() {
  local name=$1 path=$2
  shift 2
  local best_run= best_undo= run_kib= undo_kib= record=
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "$binary" "$@" "$path" >/dev/null 2>&1 ||
      echo "$name: the run failed" >&2
    read -r seconds kib <"$work/time.txt"
    if [ -z "$best_run" ] || awk "BEGIN { exit !($seconds < $best_run) }"; then
      best_run=$seconds run_kib=$kib
    fi
    record=$(stat -c %s "$(ls -1 "$runs"/*.run | tail -n 1)")
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "$binary" --undo >/dev/null 2>&1 ||
      echo "$name: the undo failed" >&2
    read -r seconds kib <"$work/time.txt"
    if [ -z "$best_undo" ] || awk "BEGIN { exit !($seconds < $best_undo) }"; then
      best_undo=$seconds undo_kib=$kib
    fi
  done
  printf -v "${name}_run" '%s' "$best_run"
  printf -v "${name}_undo" '%s' "$best_undo"
  printf -v "${name}_run_kib" '%s' "$run_kib"
  printf -v "${name}_undo_kib" '%s' "$undo_kib"
  printf -v "${name}_record" '%s' "$record"
}

report() {
  local name=$1 what=$2 items=$3
  local run_var="${name}_run" undo_var="${name}_undo" record_var="${name}_record"
  local run_kib_var="${name}_run_kib" undo_kib_var="${name}_undo_kib"
  echo "$what ($items items)"
  echo "  run:  ${!run_var} s, ${!run_kib_var} KiB peak"
  echo "  undo: ${!undo_var} s, ${!undo_kib_var} KiB peak"
  echo "  undo / run: $(ratio "${!undo_var}" "${!run_var}")"
  echo "  record: ${!record_var} bytes, $(ratio "${!record_var}" "$items") bytes per item"
}

rm -rf "$runs"
items=$(find "$tree" | wc -l)
pair restamp "$tree" "${restamp[@]}"
report restamp "restamp, modified and accessed" "$items"
pair names "$tree" --set 'Folder Settings\SubDir=1' --case upper
report names "name case (upper), files and folders" "$items"

photo_tree="$work/photos-undo"
if [ ! -e "$photo_tree.complete-$photos" ]; then
  rm -rf "$photo_tree" "$photo_tree".complete-*
  mkdir -p "$photo_tree"
  convert -size 760x580 plasma:fractal -quality 92 "$work/undo-photo.jpg"
  exiftool -q -overwrite_original \
    -DateTimeOriginal="2019:05:06 07:08:09" -CreateDate="2019:05:06 07:08:09" \
    -ModifyDate="2019:05:06 07:08:09" -SubSecTimeOriginal=123 \
    -XMP-exif:DateTimeOriginal="2019:05:06 07:08:09" "$work/undo-photo.jpg"
  for i in $(seq -w 1 "$photos"); do cp "$work/undo-photo.jpg" "$photo_tree/p$i.jpg"; done
  touch "$photo_tree.complete-$photos"
fi
pair photo "$photo_tree" "${photo_date[@]}"
report photo "photo date of JPEGs" "$((photos + 1))"
