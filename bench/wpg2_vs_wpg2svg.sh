#!/usr/bin/env bash
# `plxview png` beside wpg2svg on the same large WordPerfect Graphics 2 files made by the byte
# builder, both whole processes, in paired runs (A B A B, medians), as ratios: a run-length
# bitmap (shown by the bitmap engine) and, once the vector engine is built, a drawing.
#   bench/wpg2_vs_wpg2svg.sh [SHAPES] [LINES] [RUNS]   (defaults 60000 shapes, 4000 lines, 7 pairs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/paired.sh"
build=${PLX_BUILD_DIR:-$root/build}
shapes=${1:-60000}
lines=${2:-4000}
runs=${3:-7}
command -v wpg2svg >/dev/null || { echo "wpg2svg_bench: wpg2svg (libwpg-tools) is not installed" >&2; exit 1; }
if [ ! -x "$build/bench/bench_wpg2" ] || [ ! -x "$build/bin/plxview" ]; then
  cmake -S "$root" -B "$build" -DPLX_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target bench_wpg2 plxview rdwpg2 bitmapview filterhub viewwin >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR="$dir/win"
mkdir -p "$PLX_WINDIR"
"$build/bench/bench_wpg2" --write-bitmap "$dir/BITMAP.WPG" "$lines"
"$build/bench/bench_wpg2" --write-drawing "$dir/DRAWING.WPG" "$shapes"
files=("$dir/BITMAP.WPG")
if [ -e "$build/bin/vectorview.so" ]; then
  files+=("$dir/DRAWING.WPG")
else
  echo "DRAWING.WPG: skipped (the vector engine is not built)"
fi
for f in "${files[@]}"; do
  echo "$(basename "$f"): $(stat -c %s "$f") bytes (A: plxview png, B: wpg2svg)"
  paired "$(basename "$f")" "$runs" -- "$build/bin/plxview" png "$f" -o "$dir/out.png" -- wpg2svg "$f"
done
