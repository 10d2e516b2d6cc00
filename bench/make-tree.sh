#!/usr/bin/env bash
# Builds the benchmark tree once: FOLDERS folders of FILES_PER_FOLDER small files each.
# Usage: bench/make-tree.sh TREE [FOLDERS] [FILES_PER_FOLDER]
set -euo pipefail
tree=$1
folders=${2:-1000}
per_folder=${3:-100}
marker="$tree.complete-$folders-$per_folder"
[ -e "$marker" ] && exit 0
rm -rf "$tree" "$tree".complete-*
mkdir -p "$tree"
for ((d = 0; d < folders; d++)); do
  dir=$(printf '%s/folder%04d' "$tree" "$d")
  mkdir "$dir"
  (cd "$dir" && eval "touch file{0..$((per_folder - 1))}.txt")
done
touch "$marker"
