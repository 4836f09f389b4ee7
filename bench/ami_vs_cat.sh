#!/usr/bin/env bash
# Times reading generated Ami Pro documents (40 styles in the header, paragraphs naming styles,
# some found nowhere) through rdami (bench_ami --read, a whole process) at two sizes, beside
# cat on the same files, and prints the time per MB of each: it stays flat as the file grows.
#   bench/ami_vs_cat.sh [PARAGRAPHS] [RUNS]   (default 40000 paragraphs, a few MB, and 4 times
#                                              that; 5 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BENCH_BUILD_DIR:-$root/build-bench}
paragraphs=${1:-40000}
runs=${2:-5}
if [ ! -x "$build/bench/bench_ami" ]; then
  cmake -S "$root" -B "$build" -DPLX_BENCH=ON -DPLX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target bench_ami >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR="$dir/win"
mkdir -p "$PLX_WINDIR"

. "$root/bench/timing.sh"
for n in "$paragraphs" $((paragraphs * 4)); do
  doc="$dir/DOC$n.SAM"
  "$build/bench/bench_ami" --write "$doc" "$n"
  mb=$(awk -v b="$(stat -c %s "$doc")" 'BEGIN { printf "%.3f", b / 1048576 }')
  ours=$(best "$runs" "$build/bench/bench_ami" --read "$doc")
  cat_time=$(best "$runs" cat "$doc")
  printf '%8s paragraphs, %7s MB: rdami %7.3f s (%6.4f s/MB)   cat %7.3f s (%6.4f s/MB)\n' "$n" "$mb" \
    "$ours" "$(awk -v t="$ours" -v m="$mb" 'BEGIN { printf "%.4f", t / m }')" \
    "$cat_time" "$(awk -v t="$cat_time" -v m="$mb" 'BEGIN { printf "%.4f", t / m }')"
done
