#!/usr/bin/env bash
# The Linux and the Windows build on the same files and settings: attributes written by one are
# read by the other (both keep them in user.DOSATTRIB), a .reg file is read by --settings and,
# imported by regedit, from the registry, and stampwise-run.exe restamps, re-attributes and
# redates photos under Wine.
#
# Usage: interop.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR   (WINEPREFIX set, the prefix booted)
set -euo pipefail

linux_run=$(realpath -m "$1/src/app/run/stampwise-run")
windows_run=$(realpath -m "$2/src/app/run/stampwise-run.exe")
wine=/usr/lib/wine/wine64
if [ ! -x "$linux_run" ] || [ ! -f "$windows_run" ]; then
  echo "interop: skipped, it needs both $linux_run and $windows_run"
  exit 0
fi

work=$(mktemp -d /tmp/stampwise-interop.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0

# The same file as Wine names it: the Z: drive is the Linux root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The Linux build reads its settings from the file linux_store names (none: defaults).
linux() { env TZ=UTC LC_ALL=C STAMPWISE_REGISTRY="${linux_store:-$work/empty.reg}" "$linux_run" "$@"; }
# Wine says so on stderr whenever a volume's serial is asked of the Z: drive; only that is dropped.
# Now and then a Wine process dies at its start, before it writes or changes anything: a run that
# failed with no output at all is made once more (every run here prints its summary).
windows() {
  local output status
  output=$(mktemp "$work/windows-output.XXXXXX")
  for _ in 1 2; do
    status=0
    env TZ=UTC LC_ALL=C.UTF-8 "$wine" "$windows_run" "$@" >"$output" \
      2> >(grep -v 'FS volume label and serial' >&2) || status=$?
    if [ "$status" = 0 ] || [ -s "$output" ]; then break; fi
    echo "interop: the Windows build ended with status $status and no output; once more" >&2
  done
  cat "$output"
  rm -f "$output"
  return "$status"
}

check() {  # what, expected, actual
  if [ "$2" = "$3" ]; then
    echo "interop: ok   $1"
  else
    echo "interop: FAIL $1: expected '$2', got '$3'"
    failures=$((failures + 1))
  fi
}

# One column of the first row of a simulated run's report, as either build writes it.
report_column() {  # build (linux|windows), path as that build names it, report folder, column
  mkdir -p "$3"
  local report_folder=$3
  [ "$1" = windows ] && report_folder=$(windows_path "$3")
  "$1" --simulate --report "$report_folder" "$2" >/dev/null
  cat "$3"/SW\ F*\ Success\ -\ Report.txt | tr -d '\r' | sed -n 2p | cut -f"$4"
}
# Columns: name, folder, new name, old attributes, new attributes, ...
old_attributes() { report_column "$1" "$2" "$3" 4; }

"$wine" reg delete 'HKCU\Software\Stampwise' /f >/dev/null 2>&1 || true

# Linux writes read-only, hidden and system; Windows reads them.
echo x >"$work/from-linux.txt"
linux --set 'File Settings\ReadOnly=1' --set 'File Settings\Hidden=1' \
  --set 'File Settings\System=1' "$work/from-linux.txt" >/dev/null
# Wine reports archive on every file, so the letters R, H and S are compared.
check "Windows reads the attributes Linux wrote" "RHS" \
  "$(old_attributes windows "$(windows_path "$work/from-linux.txt")" "$work/report-1" | cut -c1,2,4)"

# Windows writes them; Linux reads them.
echo x >"$work/from-windows.txt"
windows --set 'File Settings\ReadOnly=1' --set 'File Settings\Hidden=1' \
  --set 'File Settings\System=1' "$(windows_path "$work/from-windows.txt")" >/dev/null
check "Linux reads the attributes Windows wrote" "RH" \
  "$(old_attributes linux "$work/from-windows.txt" "$work/report-2" | cut -c1-2)"
check "Linux reads system as Windows wrote it" "S" \
  "$(old_attributes linux "$work/from-windows.txt" "$work/report-3" | cut -c4)"

# Names beyond ASCII, in the argument and in the working folder, reach the Windows build whole.
mkdir -p "$work/été"
echo x >"$work/été/ünïcode ☃.txt"
(cd "$work/été" && windows --set 'File Settings\Hidden=1' 'ünïcode ☃.txt' >/dev/null)
check "a relative name beyond ASCII" "-H" \
  "$(old_attributes linux "$work/été/ünïcode ☃.txt" "$work/report-u" | cut -c1-2)"

# A whole folder restamped and re-attributed by the Windows build, its photo redated.
mkdir -p "$work/tree/sub"
echo x >"$work/tree/sub/note.txt"
convert -size 16x16 xc:red "$work/tree/photo.jpg"
exiv2 -M'set Exif.Photo.DateTimeOriginal 2001:02:03 04:05:06' "$work/tree/photo.jpg"
windows --set 'Folder Settings\SubDir=1' --set 'Folder Settings\Hidden=1' \
  --set 'File Settings\Hidden=1' --set 'File Settings\DateTime=1' \
  --set 'File Settings\ModifiedValue=2010-10-10 10:10:10' \
  --set 'File Settings\CreatedDate=0' --set 'File Settings\CreatedTime=0' \
  --set 'File Settings\AccessedDate=0' --set 'File Settings\AccessedTime=0' \
  --set 'File Settings\PhotoValue=2012-12-12 12:12:12' \
  --set 'File Settings\PhotoDate=1' --set 'File Settings\PhotoTime=1' \
  "$(windows_path "$work/tree")" >"$work/tree-run.txt"
check "the run over the tree" "2 file(s) modified" "$(grep -o '^2 file(s) modified' "$work/tree-run.txt" | tr -d '\r')"
check "files restamped" "1286705410 1286705410" \
  "$(stat -c %Y "$work/tree/photo.jpg") $(stat -c %Y "$work/tree/sub/note.txt")"
check "photo redated" "2012:12:12 12:12:12" \
  "$(exiv2 -q -K Exif.Photo.DateTimeOriginal -Pv "$work/tree/photo.jpg")"
check "folders and files hidden" "-H -H -H -H" "$(for item in tree tree/sub tree/photo.jpg tree/sub/note.txt; do
  old_attributes linux "$work/$item" "$work/report-h-${item//\//-}" 2>/dev/null | cut -c1-2 | tr '\n' ' '
done | sed 's/ $//')"

# A drive root: what lies in it is processed, the root itself is not, and the bare drive "Q:"
# is its root, never the current folder of that drive (here Q:\sub).
mkdir -p "$work/drive/sub"
echo x >"$work/drive/a.txt"
echo x >"$work/drive/sub/b.txt"
touch -d '2001-01-01 00:00:00 UTC' "$work/drive" "$work/drive/sub" "$work/drive/sub/b.txt"
drive_link="$WINEPREFIX/dosdevices/q:"
ln -sfn "$work/drive" "$drive_link"
stamp_only=()
for group in 'File Settings' 'Folder Settings'; do
  stamp_only+=(--set "$group\DateTime=1" --set "$group\ModifiedValue=2010-10-10 10:10:10"
    --set "$group\CreatedDate=0" --set "$group\CreatedTime=0"
    --set "$group\AccessedDate=0" --set "$group\AccessedTime=0")
done
# The bare drive as a path (the front end takes it for Q:\) and in a selection text as the
# file manager hands it over (the run driver's own rule).
for selection in 'Q:\' 'Q:' '0 Q:|'; do
  touch -d '2001-01-01 00:00:00 UTC' "$work/drive/a.txt"
  if [[ $selection == *'|' ]]; then
    (cd "$work/drive/sub" && windows "${stamp_only[@]}" --selection "$selection" >/dev/null)
  else
    (cd "$work/drive/sub" && windows "${stamp_only[@]}" "$selection" >/dev/null)
  fi
  check "drive root $selection: its file restamped, the root, the folder below and its file not" \
    "1286705410 978307200 978307200 978307200" \
    "$(stat -c %Y "$work/drive/a.txt" "$work/drive" "$work/drive/sub" "$work/drive/sub/b.txt" | tr '\n' ' ' | sed 's/ $//')"
done
rm -f "$drive_link"

# A settings file as the Linux store writes it, imported by regedit, read by the Windows build.
{
  printf '\xff\xfe'
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Stampwise\\File Settings]\r\n"ReadOnly"=dword:00000001\r\n"NameList"=dword:00000020\r\n\r\n' |
    iconv -f UTF-8 -t UTF-16LE
} >"$work/settings.reg"
echo x >"$work/imported.txt"
check "Linux reads the settings file" "IMPORTED.TXT" \
  "$(linux_store="$work/settings.reg" report_column linux "$work/imported.txt" "$work/report-4" 3)"
echo x >"$work/given.txt"
windows --settings "$(windows_path "$work/settings.reg")" "$(windows_path "$work/given.txt")" >/dev/null
check "Windows reads the settings file --settings names" "GIVEN.TXT" \
  "$(ls "$work" | grep -i '^given.txt$')"
check "--settings leaves the registry alone" "absent" \
  "$("$wine" reg query 'HKCU\Software\Stampwise\File Settings' >/dev/null 2>&1 && echo present || echo absent)"
"$wine" regedit /S "$(windows_path "$work/settings.reg")"
windows "$(windows_path "$work/imported.txt")" >/dev/null
check "Windows reads the imported settings from the registry" "IMPORTED.TXT" \
  "$(ls "$work" | grep -i '^imported.txt$')"
"$wine" reg delete 'HKCU\Software\Stampwise' /f >/dev/null 2>&1 || true

if [ "$failures" -ne 0 ]; then
  echo "interop: $failures check(s) failed"
  exit 1
fi
echo "interop: all checks passed"
