#!/usr/bin/env bash
# `plxview copy` (read the whole bitmap, copy it as a device-independent bitmap and write
# dib.bmp) of a 6000 x 4000 LZW and predictor TIFF, an A4 Group 4 page at 600 dpi and a large
# PICT, each beside `convert FILE ppm:/dev/null` on the same file; whole processes, paired runs,
# the ratio plxview / convert.
#   bench/bitmaps_copy_vs_convert.sh [RUNS]     (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BUILD_DIR:-$root/build}
runs=${1:-5}
bin=$build/bin
for t in convert tiffcp; do
  command -v $t >/dev/null || { echo "$t is not installed (scripts/deps)" >&2; exit 1; }
done
if [ ! -x "$bin/plxview" ] || [ ! -f "$bin/rdtiff.so" ] || [ ! -f "$bin/rdpict.so" ] || [ ! -f "$bin/bitmapview.so" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target plxview rdtiff rdpict bitmapview filterhub viewwin >&2
fi
. "$root/bench/paired.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR=$dir/windir
mkdir -p "$PLX_WINDIR"
cd "$dir"
convert -size 6000x4000 gradient:navy-orange -fill white -draw 'circle 3000,2000 3000,600' -depth 8 big.ppm
convert big.ppm -compress none big0.tif && tiffcp -c lzw:2 big0.tif lzw.tif && rm big0.tif big.ppm
convert -size 4960x7016 xc:white -fill black -draw 'circle 2480,3508 2480,1000' \
  -draw 'rectangle 400,400 4560,900' -pointsize 200 -draw "text 600,6000 'Group 4 page'" \
  -alpha off -threshold 50% -depth 1 -compress none a4.tif && tiffcp -c g4 a4.tif g4.tif && rm a4.tif
convert -size 3000x2000 gradient:red-blue -swirl 120 -depth 8 pict.ppm && convert pict.ppm big.pict && rm pict.ppm
for f in lzw.tif g4.tif big.pict; do
  paired "copy $f" "$runs" -- "$bin/plxview" copy "$f" -o "$dir/out" -- convert "$f" ppm:/dev/null
  rm -rf "$dir/out"
done
