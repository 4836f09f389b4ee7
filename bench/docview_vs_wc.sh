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

peak() {  # peak resident KB of a command, from GNU time when present
  if [ -x /usr/bin/time ]; then /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; else echo "?"; fi
}
for mb in "${sizes[@]}"; do
  f=$dir/doc$mb.txt
  awk -v n=$((mb * 1024 * 1024)) 'BEGIN {
    l = "The quick brown fox jumps over the lazy dog; the dog sleeps on in the sun.";
    for (s = 0; s < n; s += length(l) + 2) printf "%s\r\n", l }' >"$f"
  "$prog" "$f"
  start=$(date +%s.%N)
  wc -l "$f" >/dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v m="$mb" -v p="$(peak wc -l "$f")" \
    'BEGIN { printf "wc -l %d MB: %.1f ms, peak memory %s KB\n", m, (e - s) * 1000, p }'
done
