#!/usr/bin/env bash
# `plxview text` beside wpd2text on the same generated WordPerfect 5.1 documents, both whole
# processes writing the text, in paired runs (A B A B, medians): a short document (under
# 10 KB, where start-up is what a user pays; goal A/B at most 1.5) and a long one.
#   bench/wp5_vs_wpd2text.sh [PARAGRAPHS] [RUNS]   (long document: default 20000 paragraphs,
#                                                   about 3.6 MB; 11 pairs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/paired.sh"
build=${PLX_BUILD_DIR:-$root/build}
paragraphs=${1:-20000}
runs=${2:-11}
command -v wpd2text >/dev/null || { echo "wp5_vs_wpd2text: wpd2text (libwpd-tools) is not installed" >&2; exit 1; }
if [ ! -x "$build/bench/bench_wp5" ] || [ ! -x "$build/bin/plxview" ]; then
  cmake -S "$root" -B "$build" -DPLX_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target bench_wp5 plxview docview rdwp5 filterhub viewwin >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR="$dir/win"
mkdir -p "$PLX_WINDIR"
"$build/bench/bench_wp5" --write "$dir/SHORT.WP5" 12
"$build/bench/bench_wp5" --write "$dir/LONG.WP5" "$paragraphs"
for doc in "$dir/SHORT.WP5" "$dir/LONG.WP5"; do
  echo "$(basename "$doc"): $(stat -c %s "$doc") bytes (A: plxview text, B: wpd2text)"
  paired "$(basename "$doc")" "$runs" -- "$build/bin/plxview" text "$doc" -o "$dir/out.txt" -- wpd2text "$doc"
done
