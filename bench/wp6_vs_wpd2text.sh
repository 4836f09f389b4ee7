#!/usr/bin/env bash
# Times reading a large generated WordPerfect 6.0 document through rdwp6 (bench_wp6 --read, a
# whole process) beside wpd2text on the same file, and prints the ratio.
#   bench/wp6_vs_wpd2text.sh [PARAGRAPHS] [RUNS]   (default 20000 paragraphs, a few MB; 5 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BENCH_BUILD_DIR:-$root/build-bench}
paragraphs=${1:-20000}
runs=${2:-5}
command -v wpd2text >/dev/null || { echo "wp6_vs_wpd2text: wpd2text (libwpd-tools) is not installed" >&2; exit 1; }
if [ ! -x "$build/bench/bench_wp6" ]; then
  cmake -S "$root" -B "$build" -DPLX_BENCH=ON -DPLX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target bench_wp6 >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
doc="$dir/LONG.WPD"
"$build/bench/bench_wp6" --write "$doc" "$paragraphs"
echo "document: $(stat -c %s "$doc") bytes"
export PLX_WINDIR="$dir/win"
mkdir -p "$PLX_WINDIR"

. "$root/bench/timing.sh"
ours=$(best "$runs" "$build/bench/bench_wp6" --read "$doc")
theirs=$(best "$runs" wpd2text "$doc")
printf 'rdwp6     %8.3f s\nwpd2text  %8.3f s\nratio     %8.2f (wpd2text time / rdwp6 time)\n' \
  "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", b / a }')"
