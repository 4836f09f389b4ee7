#!/usr/bin/env bash
# `plxview text` of generated WordStar and XyWrite documents beside the plain-text reader on the same words:
# each paragraph is two word-wrapped lines with a bold word; the plain-text file holds the same
# paragraphs as CR LF lines; the XyWrite file has a bold command pair in each paragraph. The figure is the word processor's time over the plain text's.
#   bench/wordproc2_text_vs_ascii.sh [SIZE_MB]     (default 10)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BUILD_DIR:-$root/build}
mb=${1:-10}
bin=$build/bin
if [ ! -x "$bin/plxview" ] || [ ! -f "$bin/rdws.so" ] || [ ! -f "$bin/rdasc.so" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target plxview docview rdasc rdws rdxy filterhub viewwin >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR=$dir/windir
mkdir -p "$PLX_WINDIR"
export LC_ALL=C
. "$root/bench/timing.sh"
n=$((mb * 1024 * 1024))
one="The quick brown fox jumps over the lazy dog; the dog sleeps on in the sun "
two="while the fox runs off into the woods and is not seen again."
awk -v n=$n -v a="$one" -v b="$two" 'BEGIN {
  for (k = n / (length(a) + length(b) + 2); k > 0; k--) printf "%s%s\r\n", a, b }' >"$dir/doc.txt"
# WordStar 5: the 128-byte version record, then the text, the bold word between 0x02 codes.
{
  printf '\x1d\x7d\x00\x00U'
  head -c 120 /dev/zero
  printf '\x7d\x00\x1d'
  awk -v n=$n -v a="$one" -v b="$two" 'BEGIN {
    k = n / (length(a) + length(b) + 2)
    sub(/quick/, "\002quick\002", a)
    for (; k > 0; k--) printf "%s\215\n%s\r\n", a, b
    printf "\032" }'
} >"$dir/doc.ws"
# XyWrite: the bold word between commands, LF paragraph ends.
awk -v n=$n -v a="$one" -v b="$two" 'BEGIN {
  k = n / (length(a) + length(b) + 2)
  sub(/quick/, "\256MDBO\257quick\256MDNM\257", a)
  for (; k > 0; k--) printf "%s%s\n", a, b }' >"$dir/doc.xy"
t=$(seconds "$bin/plxview" text "$dir/doc.txt" -o "$dir/txt.out")
x=$(seconds "$bin/plxview" text "$dir/doc.xy" -o "$dir/xy.out")
w=$(seconds "$bin/plxview" text "$dir/doc.ws" -o "$dir/ws.out")
cmp -s "$dir/txt.out" "$dir/ws.out" ||
  echo "WordStar: the words differ from the plain text's" >&2
cmp -s "$dir/txt.out" "$dir/xy.out" || echo "XyWrite: the words differ from the plain text's" >&2
awk -v m="$mb" -v t="$t" -v w="$w" -v x="$x" 'BEGIN {
  d = t > 0 ? t : 1e-9
  printf "plxview text %d MB: plain text %.3f s, WordStar %.3f s (ratio %.2f), XyWrite %.3f s (ratio %.2f)\n", m, t, w, w / d, x, x / d }'
