#!/usr/bin/env bash
# `plxview id FILE` beside `file -b FILE` on one small file at a time, both whole processes, in
# paired runs (A B A B, medians): what a script pays per file (goal A/B at most 1.2).
#   bench/identify_one_vs_file.sh [RUNS]   (default 11 pairs per file)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/paired.sh"
build=${PLX_BUILD_DIR:-$root/build}
runs=${1:-11}
command -v file >/dev/null || { echo "identify_one_vs_file: file(1) is not installed" >&2; exit 1; }
if [ ! -x "$build/bin/plxview" ]; then
  cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target plxview filterhub viewwin >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR="$dir/win"
mkdir -p "$PLX_WINDIR"
printf '{\\rtf1\\ansi hello}' >"$dir/letter.rtf"
{ printf '\377WPC\020\000\000\000\001\012\000\001\000\000\000\000'; head -c 2032 /dev/zero; } >"$dir/report.wp5"
for _ in $(seq 120); do printf 'The quick brown fox jumps over the lazy dog.\r\n'; done >"$dir/notes.txt"
head -c 4096 /dev/urandom >"$dir/noise.bin"
echo "A: plxview id FILE, B: file -b FILE"
for f in "$dir"/letter.rtf "$dir"/report.wp5 "$dir"/notes.txt "$dir"/noise.bin; do
  paired "$(basename "$f")" "$runs" -- "$build/bin/plxview" id "$f" -- file -b "$f"
done
