#!/usr/bin/env bash
# `plxview text` (read the whole document, select all, copy, write the CF_TEXT data) on
# generated plain-text documents of 1, 10 and 50 MB, beside `cat` of the same files. Both are
# whole processes writing to a file; the figure is input megabytes per second of wall time.
#   bench/plxview_text_vs_cat.sh [SIZES_MB...]     (default 1 10 50)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BUILD_DIR:-$root/build}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10 50)
bin=$build/bin
if [ ! -x "$bin/plxview" ] || [ ! -f "$bin/docview.so" ] || [ ! -f "$bin/rdasc.so" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target plxview docview rdasc filterhub viewwin >&2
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
  t=$(seconds "$bin/plxview" text "$f" -o "$dir/out.txt")
  cmp -s "$f" "$dir/out.txt" || echo "plxview text $mb MB: the output differs from the input" >&2
  c=$(seconds -o "$dir/cat.txt" cat "$f")
  awk -v m="$mb" -v t="$t" -v c="$c" 'BEGIN {
    printf "plxview text %d MB: %.3f s, %.1f MB/s   cat: %.3f s, %.1f MB/s\n", m, t, m / (t > 0 ? t : 1e-9), c, m / (c > 0 ? c : 1e-9) }'
  rm -f "$dir/out.txt" "$dir/cat.txt"
done
