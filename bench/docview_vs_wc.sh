#!/usr/bin/env bash
# The first screen of generated plain-text documents of 1, 10 and 100 MB, opened by the view
# and painted by the document engine, beside `wc -l` reading the same files. Both are whole
# processes; peak memory is each process's maximum resident size.
#   bench/docview_vs_wc.sh [SIZES_MB...]     (default 1 10 100)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BUILD_DIR:-$root/build}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10 100)
prog=$build/bench/bench_docview_first_screen
if [ ! -x "$prog" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DPLX_BENCH=ON -DPLX_TESTS=OFF >/dev/null
  cmake -S "$root" -B "$build" -DPLX_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target bench_docview_first_screen docview rdasc filterhub viewwin >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR=$dir/windir
mkdir -p "$PLX_WINDIR"
. "$root/bench/timing.sh"
for mb in "${sizes[@]}"; do
  f=$dir/doc$mb.txt
  awk -v n=$((mb * 1024 * 1024)) 'BEGIN {
    l = "The quick brown fox jumps over the lazy dog; the dog sleeps on in the sun.";
    for (s = 0; s < n; s += length(l) + 2) printf "%s\r\n", l }' >"$f"
  "$prog" "$f"
  t=$(seconds wc -l "$f")
  awk -v t="$t" -v m="$mb" -v p="$(peak_kib wc -l "$f")" 'BEGIN { printf "wc -l %d MB: %.1f ms, peak memory %s KB\n", m, t * 1000, p }'
done
