#!/usr/bin/env bash
# Times reading large generated Word for Windows 2.0 documents through rdwind (bench_winword
# --read, a whole process): a plain one beside antiword on the same file (as a ratio), and a
# fast-saved one of thousands of pieces.
#   bench/winword_vs_antiword.sh [PARAGRAPHS] [RUNS]   (default 20000 paragraphs; 5 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BENCH_BUILD_DIR:-$root/build-bench}
paragraphs=${1:-20000}
runs=${2:-5}
command -v antiword >/dev/null || { echo "winword_vs_antiword: antiword is not installed" >&2; exit 1; }
if [ ! -x "$build/bench/bench_winword" ]; then
  cmake -S "$root" -B "$build" -DPLX_BENCH=ON -DPLX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target bench_winword >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR="$dir/win"
mkdir -p "$PLX_WINDIR"

. "$root/bench/timing.sh"
for n in $((paragraphs / 2)) "$paragraphs"; do
  "$build/bench/bench_winword" --write "$dir/PLAIN$n.DOC" "$n"
  "$build/bench/bench_winword" --write "$dir/FAST$n.DOC" "$n" fast
  plain=$(best "$runs" "$build/bench/bench_winword" --read "$dir/PLAIN$n.DOC")
  fast=$(best "$runs" "$build/bench/bench_winword" --read "$dir/FAST$n.DOC")
  theirs=$(best "$runs" antiword "$dir/PLAIN$n.DOC")
  printf '%6d paragraphs, %9d bytes: rdwind plain %7.3f s, fast-saved %7.3f s; antiword %7.3f s; ratio %6.2f (antiword / rdwind)\n' \
    "$n" "$(stat -c %s "$dir/PLAIN$n.DOC")" "$plain" "$fast" "$theirs" \
    "$(awk -v a="$plain" -v b="$theirs" 'BEGIN { printf "%.2f", b / a }')"
done
