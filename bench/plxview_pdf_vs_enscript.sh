#!/usr/bin/env bash
# `plxview pdf` of a generated plain-text document (default 10 MB) beside
# `enscript -B -p - FILE | ps2pdf - OUT` of the same file: wall time of each as a ratio, pages
# per second of each, and plxview's peak resident memory (GNU time %M).
#   bench/plxview_pdf_vs_enscript.sh [SIZE_MB] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BUILD_DIR:-$root/build}
mb=${1:-10}
runs=${2:-3}
bin=$build/bin
if [ ! -x "$bin/plxview" ] || [ ! -f "$bin/docview.so" ] || [ ! -f "$bin/rdasc.so" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target plxview docview rdasc filterhub viewwin >&2
fi
for tool in enscript ps2pdf pdfinfo; do
  command -v "$tool" >/dev/null || { echo "$tool is needed: apt-get install enscript ghostscript poppler-utils" >&2; exit 1; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR=$dir/windir
mkdir -p "$PLX_WINDIR"
f=$dir/doc.txt
awk -v n=$((mb * 1024 * 1024)) 'BEGIN {
  l = "The quick brown fox jumps over the lazy dog; the dog sleeps on in the sun.";
  for (s = 0; s < n; s += length(l) + 2) printf "%s\r\n", l }' >"$f"
"$bin/plxview" id "$f" >/dev/null  # the reader lists are built before anything is measured
# shellcheck source=paired.sh
. "$root/bench/paired.sh"
enscript_pdf() { enscript -q -B -p - "$f" | ps2pdf - "$dir/enscript.pdf"; }
paired "pdf $mb MB" "$runs" -- "$bin/plxview" pdf "$f" -o "$dir/plxview.pdf" -- enscript_pdf
ours=$(pdfinfo "$dir/plxview.pdf" | awk '/^Pages:/ { print $2 }')
theirs=$(pdfinfo "$dir/enscript.pdf" | awk '/^Pages:/ { print $2 }')
awk -v p="$ours" -v q="$theirs" -v a="$PAIRED_A" -v b="$PAIRED_B" 'BEGIN {
  printf "plxview: %d pages, %.0f pages/s   enscript | ps2pdf: %d pages, %.0f pages/s\n", p, p / a, q, q / b }'
if [ -x /usr/bin/time ]; then
  kb=$(peak_kib "$bin/plxview" pdf "$f" -o "$dir/plxview.pdf")
  awk -v k="$kb" 'BEGIN { printf "plxview pdf peak memory: %.1f MiB\n", k / 1024 }'
fi
