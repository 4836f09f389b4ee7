#!/usr/bin/env bash
# `plxview copy` of a 4000 x 4000 24-bit BMP and of a 5000 x 7000 Group 4 TIFF (every clipboard
# format to a file each) beside ImageMagick's `convert F out.bmp`, paired (A B A B, medians):
# each ratio against its goal of 1.0, and plxview's peak memory against twice the image's DIB.
#   bench/plxview_copy_vs_convert.sh [RUNS]   (default 5 pairs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/paired.sh"
. "$root/bench/timing.sh"
build=${PLX_BUILD_DIR:-$root/build}
runs=${1:-5}
convert=/usr/bin/convert
[ -x "$convert" ] || convert=$(command -v convert) || { echo "convert (ImageMagick) is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 1; }
if [ ! -x "$build/bin/plxview" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target plxview >&2  # plxview depends on every module
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR=$dir/win
mkdir -p "$PLX_WINDIR" "$dir/out"
"$convert" -size 4000x4000 gradient:red-blue -swirl 300 -fill yellow -draw 'circle 2000,2000 2000,1200' -type TrueColor BMP3:"$dir/big.bmp"
"$convert" -size 5000x7000 gradient:white-black -swirl 200 -monochrome -compress Group4 "$dir/page.tif"
# The DIB of each: header, colour table and rows.
dib() { awk -v w="$1" -v h="$2" -v b="$3" 'BEGIN { c = b <= 8 ? 2 ^ b : 0; printf "%d", 40 + 4 * c + int((w * b + 31) / 32) * 4 * h }'; }
check() {  # name, DIB bytes, file
  local name=$1 bytes=$2 f=$3 kb
  rm -rf "$dir/out" && mkdir -p "$dir/out"
  "$build/bin/plxview" copy "$f" -o "$dir/out" >/dev/null || { echo "$name: plxview copy failed" >&2; exit 1; }
  kb=$(peak_kib "$build/bin/plxview" copy "$f" -o "$dir/out")
  paired "$name" "$runs" -- "$build/bin/plxview" copy "$f" -o "$dir/out" -- "$convert" "$f" "$dir/conv.bmp"
  awk -v n="$name" -v r="$PAIRED_RATIO" -v k="$kb" -v d="$bytes" 'BEGIN {
    printf "%-28s time ratio %.2f, goal 1.0: %s;  peak %.1f MiB = %.2f x the DIB, goal 2: %s\n", n, r,
      r <= 1.0 ? "met" : "NOT met", k / 1024, k * 1024 / d, k * 1024 <= 2 * d ? "met" : "NOT met" }'
}
check "24-bit BMP 4000x4000" "$(dib 4000 4000 24)" "$dir/big.bmp"
check "Group 4 TIFF 5000x7000" "$(dib 5000 7000 1)" "$dir/page.tif"
