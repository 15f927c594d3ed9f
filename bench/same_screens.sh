#!/usr/bin/env bash
# Whether the interpreter of this tree draws the same screens as the one of
# another commit: both build vxbench_screens (this tree's tool and corpus,
# copied into the other commit's sources), run every bench stream through
# SendRaw whole and cut in small pieces, and the screens left (video memory,
# cursor, attribute) are compared byte for byte. For a change meant to be
# faster, not different.
#   bench/same_screens.sh [REV]     (default: main)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rev="${1:-main}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src-old"
git -C "$root" archive "$rev" | tar -x -C "$work/src-old"
cp "$root"/bench/{screens_main.cpp,corpus.cpp,corpus.h,CMakeLists.txt} "$work/src-old/bench/"
for side in old new; do
  src="$root"
  [ "$side" = old ] && src="$work/src-old"
  cmake -S "$src" -B "$work/build-$side" >/dev/null
  cmake --build "$work/build-$side" -j8 --target vxbench_screens >/dev/null
  mkdir -p "$work/screens-$side"
  "$work/build-$side/bench/vxbench_screens" "$work/screens-$side"
done
status=0
for f in "$work"/screens-new/*.screen; do
  name="$(basename "$f" .screen)"
  if cmp -s "$f" "$work/screens-old/$name.screen"; then
    echo "same screen: $name"
  else
    echo "DIFFERENT screen: $name"
    status=1
  fi
done
exit $status
