#!/usr/bin/env bash
# Peak resident memory of whole plxview processes on a generated plain-text document (default
# 100 MB): text, rtf (the save streams to the file; its output is checked whole) and png
# --first-screen, each against the 32 MiB goal, and the same for one run over several small files
# (start-up paid once); then text, rtf and png --first-screen of a generated WordPerfect 5.1
# document (default about 36 MB; skipped when bench_wp5 is not built). Peak RSS comes from GNU
# time (%M).
#   bench/plxview_peak_memory.sh [SIZE_MB] [WP5_MB]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BUILD_DIR:-$root/build}
mb=${1:-100}
wp5mb=${2:-36}
bin=$build/bin
if [ ! -x "$bin/plxview" ] || [ ! -f "$bin/docview.so" ] || [ ! -f "$bin/rdasc.so" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target plxview docview rdasc filterhub viewwin >&2
fi
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed: apt-get install time" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR=$dir/windir
mkdir -p "$PLX_WINDIR"
f=$dir/doc.txt
awk -v n=$((mb * 1024 * 1024)) 'BEGIN {
  l = "The quick brown fox jumps over the lazy dog; the dog sleeps on in the sun.";
  for (s = 0; s < n; s += length(l) + 2) printf "%s\r\n", l }' >"$f"
"$bin/plxview" id "$f" >/dev/null  # the cache is built before anything is measured
limit=$((32 * 1024))
peak() {  # name, command...: prints the peak RSS in KiB against the goal
  local name=$1 kb
  shift
  /usr/bin/time -f "%M" -o "$dir/rss" "$@" >/dev/null 2>"$dir/err" || { echo "$name: failed: $(cat "$dir/err")"; return; }
  kb=$(cat "$dir/rss")
  awk -v n="$name" -v k="$kb" -v l="$limit" 'BEGIN {
    printf "%-34s peak %7.1f MiB   goal %.0f MiB: %s (ratio %.2f)\n", n, k / 1024, l / 1024, k <= l ? "met" : "NOT met", k / l }'
}
peak "text $mb MB" "$bin/plxview" text "$f" -o "$dir/out.txt"
# Past the section's chunk limit the view shows the start of the file and says it is cut.
cut() { grep -q "too large to be shown whole" "$dir/err"; }
if cut; then echo "  (the view cuts this file at the section's chunk limit: $(stat -c %s "$dir/out.txt") bytes shown)"
else cmp -s "$f" "$dir/out.txt" || echo "plxview text: the output differs from the input" >&2; fi
rm -f "$dir/out.txt"
peak "rtf $mb MB" "$bin/plxview" rtf "$f" -o "$dir/out.rtf"
# The save streams to the file: the file must still be the whole document, one paragraph a line.
lines=$(grep -c $'\r$' "$f")
pars=$(grep -c $'\\\\par \r$' "$dir/out.rtf" || true)
cut || { head -c 7 "$dir/out.rtf" | grep -q '^{\\rtf1 ' && [ "$(tail -c 1 "$dir/out.rtf")" = "}" ] && [ "$pars" -eq "$lines" ]; } ||
  echo "plxview rtf: the output is not the whole document ($pars paragraphs for $lines lines)" >&2
rm -f "$dir/out.rtf"
peak "png --first-screen $mb MB" "$bin/plxview" png "$f" --first-screen -o "$dir/out.png"
mkdir -p "$dir/many" "$dir/outs"
for i in $(seq 1 50); do head -c 5000 "$f" >"$dir/many/doc$i.txt"; done
peak "text of 50 files in one run" "$bin/plxview" text "$dir"/many/*.txt -o "$dir/outs"

wp5=$build/bench/bench_wp5
if [ -x "$wp5" ]; then
  # About 180 bytes a paragraph.
  "$wp5" --write "$dir/DOC.WP5" $((wp5mb * 1024 * 1024 / 181)) >/dev/null
  wmb=$(awk -v b="$(stat -c %s "$dir/DOC.WP5")" 'BEGIN { printf "%.0f", b / 1048576 }')
  peak "text WP5.1 $wmb MB" "$bin/plxview" text "$dir/DOC.WP5" -o "$dir/out.txt"
  peak "rtf WP5.1 $wmb MB" "$bin/plxview" rtf "$dir/DOC.WP5" -o "$dir/out.rtf"
  peak "png --first-screen WP5.1 $wmb MB" "$bin/plxview" png "$dir/DOC.WP5" --first-screen -o "$dir/out.png"
else
  echo "WordPerfect 5.1 figures skipped: configure with -DPLX_BENCH=ON and build bench_wp5" >&2
fi
