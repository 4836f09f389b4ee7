#!/usr/bin/env bash
# Converting an archive of small files: one plxview text process per file against one process
# for all of them (start-up paid once), paired runs (A, B, A, B ...), medians and their ratio.
#   bench/plxview_many_files.sh [FILES] [PAIRS]      (default 50 files of 5 KB, 5 pairs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BUILD_DIR:-$root/build}
count=${1:-50}
pairs=${2:-5}
bin=$build/bin
if [ ! -x "$bin/plxview" ] || [ ! -f "$bin/docview.so" ] || [ ! -f "$bin/rdasc.so" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target plxview docview rdasc filterhub viewwin >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR=$dir/windir
mkdir -p "$PLX_WINDIR" "$dir/in" "$dir/a" "$dir/b"
for i in $(seq 1 "$count"); do
  awk -v i="$i" 'BEGIN { for (n = 0; n < 70; ++n) printf "Document %d, line %d: the quick brown fox jumps over the dog.\r\n", i, n }' >"$dir/in/doc$i.txt"
done
"$bin/plxview" id "$dir/in/doc1.txt" >/dev/null  # the cache is built before anything is timed
. "$root/bench/timing.sh"
each() { for f in "$dir"/in/*.txt; do "$bin/plxview" text "$f" -o "$dir/a/$(basename "$f").txt"; done; }
once() { "$bin/plxview" text "$dir"/in/*.txt -o "$dir/b"; }
ta=() tb=()
for p in $(seq 1 "$pairs"); do
  ta+=("$(seconds each)")
  tb+=("$(seconds once)")
done
diff -r "$dir/a" "$dir/b" >/dev/null || echo "the outputs of the two ways differ" >&2
a=$(printf '%s\n' "${ta[@]}" | median)
b=$(printf '%s\n' "${tb[@]}" | median)
awk -v n="$count" -v a="$a" -v b="$b" 'BEGIN {
  printf "%d files: a process each %.3f s (%.2f ms a file), one process %.3f s (%.2f ms a file); ratio %.1f\n",
    n, a, 1000 * a / n, b, 1000 * b / n, a / (b > 0 ? b : 1e-9) }'
