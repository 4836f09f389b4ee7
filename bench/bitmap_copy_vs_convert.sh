#!/usr/bin/env bash
# `plxview copy` (the picture to dib.bmp through the bitmap engine) beside ImageMagick's
# `convert FILE ppm:/dev/null` (decoding alone) on the same 4000 x 3000 pictures: GIF, 8-bit
# run-length BMP, 24-bit PCX and run-length TARGA, in paired runs (A B A B, medians). Prints
# both times and the ratio A/B for each.
#   bench/bitmap_copy_vs_convert.sh [WIDTHxHEIGHT] [RUNS]   (default 4000x3000, 3 pairs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/paired.sh"
build=${PLX_BUILD_DIR:-$root/build}
size=${1:-4000x3000}
runs=${2:-3}
command -v convert >/dev/null || { echo "bitmap_copy_vs_convert: convert (ImageMagick) is not installed" >&2; exit 1; }
if [ ! -x "$build/bin/plxview" ]; then
  cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target plxview >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR="$dir/win"
mkdir -p "$PLX_WINDIR" "$dir/out"
# A picture with gradients and curves: runs and literals in every coding.
convert -size "$size" gradient:red-blue -swirl 300 -fill yellow -draw 'circle 2000,1500 2000,900' "$dir/src.ppm"
convert "$dir/src.ppm" -colors 256 "$dir/big.gif"
convert "$dir/src.ppm" -colors 200 -type Palette -compress RLE BMP3:"$dir/big.bmp"
convert "$dir/src.ppm" -type TrueColor PCX:"$dir/big.pcx"
convert "$dir/src.ppm" -compress RLE "$dir/big.tga"
for f in big.gif big.bmp big.pcx big.tga; do
  echo "$f: $(stat -c %s "$dir/$f") bytes, $size (A: plxview copy, B: convert to ppm)"
  paired "$f" "$runs" -- "$build/bin/plxview" copy "$dir/$f" -o "$dir/out" -- convert "$dir/$f" ppm:/dev/null
done
