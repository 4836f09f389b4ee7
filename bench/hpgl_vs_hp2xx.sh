#!/usr/bin/env bash
# `plxview png` of a plotutils HP-GL plot of about 10 MB beside `hp2xx -m png` of the same file,
# both whole processes, in paired runs (A B A B, medians), as the ratio A/B; and the reading
# alone (reader and chunker, every chunk built and rebuilt) from bench_hpgl.
#   bench/hpgl_vs_hp2xx.sh [POINTS] [RUNS]   (default 1000000 points, about 10 MB; 5 pairs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/paired.sh"
build=${PLX_BUILD_DIR:-$root/build}
points=${1:-1000000}
runs=${2:-5}
for tool in graph hp2xx; do
  command -v "$tool" >/dev/null || { echo "hpgl_vs_hp2xx: $tool (plotutils, hp2xx) is not installed" >&2; exit 1; }
done
if [ ! -x "$build/bench/bench_hpgl" ] || [ ! -x "$build/bin/plxview" ]; then
  cmake -S "$root" -B "$build" -DPLX_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target bench_hpgl plxview rdpgl filterhub viewwin >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR="$dir/win"
mkdir -p "$PLX_WINDIR"
# Several curves, so pens change and polygon mode opens and closes many times.
awk -v n="$points" 'BEGIN { for (i = 0; i < n; i++) { print i / 1000, sin(i / 300) * (i % 7919); if (i % 50000 == 49999) print "" } }' \
  > "$dir/data"
HPGL_VERSION=2 graph -T hpgl -m 1 "$dir/data" > "$dir/PLOT.PGL"
echo "PLOT.PGL: $(stat -c %s "$dir/PLOT.PGL") bytes (A: plxview png, B: hp2xx -m png)"
"$build/bench/bench_hpgl" "$dir/PLOT.PGL" --benchmark_counters_tabular=true
if [ -e "$build/bin/vectorview.so" ]; then
  paired "PLOT.PGL" "$runs" -- "$build/bin/plxview" png "$dir/PLOT.PGL" -o "$dir/ours.png" \
    -- hp2xx -q -m png -f "$dir/theirs.png" "$dir/PLOT.PGL"
else
  echo "hpgl_vs_hp2xx: the vector engine is not built; plxview png cannot show the plot yet" >&2
fi
