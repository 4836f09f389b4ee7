#!/usr/bin/env bash
# `plxview png --first-screen` of a 6000 x 4000 24-bit bitmap against a 600 x 400 one (a hundred
# times the pixels), whole processes in paired runs (A B A B, medians), as the ratio A/B, with
# the peak resident memory of each (GNU time %M). Each chunk of a bitmap section is one tile: the
# first screen should cost far less than a hundred times the small image.
#   bench/plxview_bitmap_first_screen.sh [RUNS]   (default 5 pairs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/paired.sh"
build=${PLX_BUILD_DIR:-$root/build}
runs=${1:-5}
bin=$build/bin
if [ ! -x "$bin/plxview" ] || [ ! -f "$bin/bitmapview.so" ] || [ ! -f "$bin/rdbmp.so" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target plxview bitmapview rdbmp filterhub viewwin >&2
fi
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed: apt-get install time" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR=$dir/windir
mkdir -p "$PLX_WINDIR"

le32() {  # a 32-bit little-endian value as four bytes
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)))"
}
# A 24-bit bottom-up Windows bitmap of random pixels.
bmp() {  # width height path
  local w=$1 h=$2 row=$(((($1 * 3) + 3) / 4 * 4))
  local size=$((row * h))
  {
    printf 'BM'; le32 $((54 + size)); le32 0; le32 54
    le32 40; le32 "$w"; le32 "$h"; printf '\x01\x00\x18\x00'; le32 0; le32 "$size"; le32 2835; le32 2835; le32 0; le32 0
    head -c "$size" /dev/urandom
  } >"$3"
}
bmp 6000 4000 "$dir/BIG.BMP"
bmp 600 400 "$dir/SMALL.BMP"
"$bin/plxview" id "$dir/SMALL.BMP" >/dev/null  # the cache is built before anything is measured
peak() {  # file: peak RSS in MiB of one run
  local kb
  kb=$(peak_kib "$bin/plxview" png "$1" --first-screen -o "$dir/out.png") || { echo "plxview png $1 failed" >&2; exit 1; }
  awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }'
}
echo "BIG.BMP 6000x4000x24 ($(stat -c %s "$dir/BIG.BMP") bytes), SMALL.BMP 600x400x24 ($(stat -c %s "$dir/SMALL.BMP") bytes)"
paired "png --first-screen BIG/SMALL" "$runs" -- "$bin/plxview" png "$dir/BIG.BMP" --first-screen -o "$dir/a.png" \
  -- "$bin/plxview" png "$dir/SMALL.BMP" --first-screen -o "$dir/b.png"
echo "peak memory: BIG $(peak "$dir/BIG.BMP") MiB, SMALL $(peak "$dir/SMALL.BMP") MiB"
