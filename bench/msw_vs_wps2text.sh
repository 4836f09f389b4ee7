#!/usr/bin/env bash
# Times reading large generated Word 5 and Works documents through rdmsw and rdwork (bench_msw
# --read, a whole process) beside wps2text on the same files, and prints the ratios.
#   bench/msw_vs_wps2text.sh [PARAGRAPHS] [RUNS]   (default 20000 paragraphs, about 2 MB; 5 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BENCH_BUILD_DIR:-$root/build-bench}
paragraphs=${1:-20000}
runs=${2:-5}
command -v wps2text >/dev/null || { echo "msw_vs_wps2text: wps2text (libwps-tools) is not installed" >&2; exit 1; }
if [ ! -x "$build/bench/bench_msw" ]; then
  cmake -S "$root" -B "$build" -DPLX_BENCH=ON -DPLX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target bench_msw >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR="$dir/win"
mkdir -p "$PLX_WINDIR"

. "$root/bench/timing.sh"
for kind in word5 works; do
  doc="$dir/LONG-$kind.DOC"
  "$build/bench/bench_msw" --write "$kind" "$doc" "$paragraphs"
  echo "$kind document: $(stat -c %s "$doc") bytes"
  ours=$(best "$runs" "$build/bench/bench_msw" --read "$kind" "$doc")
  theirs=$(best "$runs" wps2text "$doc")
  # wps2text does not take every Works variant: a refusal is reported, not timed.
  if ! wps2text "$doc" >/dev/null 2>&1; then
    printf '%-6s reader %8.3f s   wps2text refused the file\n' "$kind" "$ours"
    continue
  fi
  printf '%-6s reader %8.3f s   wps2text %8.3f s   ratio %6.2f (wps2text time / reader time)\n' \
    "$kind" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", b / a }')"
  # wps2text may stop short of the end of a large file; the ratio is only fair when it does not.
  printf '       characters: reader %s, wps2text %s\n' \
    "$("$build/bench/bench_msw" --read "$kind" "$doc" | cut -d' ' -f1)" "$(wps2text "$doc" 2>/dev/null | tr -d '\n' | wc -c)"
done
