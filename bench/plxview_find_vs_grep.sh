#!/usr/bin/env bash
# `plxview find` of a word that is not in a generated plain-text document (default 100 MB) beside
# `grep -n` of the same word, paired (A B A B, medians): the ratio against its goal of 3, and
# plxview's peak memory against 32 MiB.
#   bench/plxview_find_vs_grep.sh [SIZE_MB] [RUNS]   (default 100 MB, 3 pairs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/paired.sh"
. "$root/bench/timing.sh"
build=${PLX_BUILD_DIR:-$root/build}
mb=${1:-100}
runs=${2:-3}
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 1; }
if [ ! -x "$build/bin/plxview" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target plxview >&2  # plxview depends on every module
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR=$dir/win
mkdir -p "$PLX_WINDIR"
f=$dir/doc.txt
awk -v n=$((mb * 1024 * 1024)) 'BEGIN {
  l = "The quick brown fox jumps over the lazy dog; the dog sleeps on in the sun.";
  for (s = 0; s < n; s += length(l) + 2) printf "%s\r\n", l }' >"$f"
"$build/bin/plxview" id "$f" >/dev/null  # the cache is built before anything is measured
word=zebra
if "$build/bin/plxview" find "$f" "$word" >/dev/null 2>&1; then echo "find reported a word that is not there" >&2; exit 1; fi
kb=$(peak_kib "$build/bin/plxview" find "$f" "$word" || true)
paired "find in $mb MB" "$runs" -- "$build/bin/plxview" find "$f" "$word" -- grep -n "$word" "$f"
awk -v r="$PAIRED_RATIO" -v k="$kb" 'BEGIN {
  printf "find vs grep -n: ratio %.2f, goal 3: %s;  peak %.1f MiB, goal under 32: %s\n", r, r <= 3 ? "met" : "NOT met",
    k / 1024, k < 32 * 1024 ? "met" : "NOT met" }'
