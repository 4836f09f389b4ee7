#!/usr/bin/env bash
# Input megabytes per second through `plxview text F -o /dev/null` (a whole process) for plain
# text, WordPerfect 5.1 and RTF documents of about SIZE MB, the median of RUNS runs (goals: plain
# text 200 MB/s, WordPerfect 5.1 and RTF 100 MB/s).
#   bench/throughput.sh [SIZE_MB] [RUNS]   (default 50 MB, 5 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/paired.sh"
build=${PLX_BUILD_DIR:-$root/build}
mb=${1:-50}
runs=${2:-5}
if [ ! -x "$build/bin/plxview" ] || [ ! -x "$build/bench/bench_wp5" ]; then
  cmake -S "$root" -B "$build" -DPLX_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target bench_wp5 plxview docview rdasc rdwp5 rdrtf filterhub viewwin >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR="$dir/win"
mkdir -p "$PLX_WINDIR"
n=$((mb * 1024 * 1024))
awk -v n="$n" 'BEGIN { l = "The quick brown fox jumps over the lazy dog; the dog sleeps on in the sun.";
  for (s = 0; s < n; s += length(l) + 2) printf "%s\r\n", l }' >"$dir/doc.txt"
awk -v n="$n" 'BEGIN { printf "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n";
  l = "\\pard The quick {\\b brown} fox jumps over the {\\i lazy} dog; the dog sleeps on in the sun.\\par";
  for (s = 0; s < n; s += length(l) + 1) print l; print "}" }' >"$dir/doc.rtf"
# About 180 bytes a paragraph.
"$build/bench/bench_wp5" --write "$dir/DOC.WP5" $((n / 180))
for f in "$dir/doc.txt" "$dir/DOC.WP5" "$dir/doc.rtf"; do
  "$build/bin/plxview" text "$f" -o /dev/null  # warm the page cache
  ts=()
  for _ in $(seq "$runs"); do ts+=("$(seconds "$build/bin/plxview" text "$f" -o /dev/null)"); done
  t=$(printf '%s\n' "${ts[@]}" | median)
  size=$(stat -c %s "$f")
  goal=100
  [ "$f" = "$dir/doc.txt" ] && goal=200
  awk -v f="$(basename "$f")" -v b="$size" -v t="$t" -v g="$goal" \
    'BEGIN { r = b / 1048576 / t; printf "%-8s %7.1f MB  %7.3f s  %7.1f MB/s  goal %d MB/s: ratio %.2f\n", f, b / 1048576, t, r, g, r / g }'
done
