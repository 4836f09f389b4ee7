#!/usr/bin/env bash
# Times `plxview id` beside `file -b` over the same set of small generated files: both are whole
# processes, so this measures what a user or a batch job sees.
#   bench/identify_vs_file.sh [COPIES]     (COPIES of the mixed set, default 50)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BUILD_DIR:-$root/build}
copies=${1:-50}
command -v file >/dev/null || { echo "identify_vs_file: file(1) is not installed" >&2; exit 1; }
if [ ! -x "$build/bin/plxview" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DPLX_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target plxview >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# One mixed set: signatures found early, late, and files that run every test.
make_set() {
  local d=$1
  printf '{\\rtf1\\ansi hello}' >"$d/letter.rtf"
  { printf '\377WPC\020\000\000\000\001\012\000\001\000\000\000\000'; head -c 2032 /dev/zero; } >"$d/report.wp5"
  { printf '\000\000\002\000\006\004\006\000\010\000'; head -c 2990 /dev/zero; } >"$d/sheet.wk1"
  { printf 'BM'; head -c 12 /dev/zero; printf '\050\000\000\000'; head -c 1060 /dev/zero; } >"$d/picture.bmp"
  { printf 'GIF89a'; head -c 794 /dev/zero; } >"$d/anim.gif"
  { printf 'PK\003\004'; head -c 1496 /dev/zero; } >"$d/archive.zip"
  { printf 'MZ'; head -c 4094 /dev/zero; } >"$d/program.exe"
  for _ in $(seq 120); do printf 'The quick brown fox jumps over the lazy dog.\r\n'; done >"$d/notes.txt"
  head -c 4096 /dev/urandom >"$d/noise.bin"
  head -c 2048 /dev/zero >"$d/zeros.dat"
}
for i in $(seq "$copies"); do mkdir "$dir/$i"; make_set "$dir/$i"; done
files=("$dir"/*/*)
echo "files: ${#files[@]}"

. "$root/bench/timing.sh"
time_it() {
  local label=$1 t
  shift
  t=$(seconds "$@")
  awk -v l="$label" -v t="$t" -v n="${#files[@]}" 'BEGIN { printf "%-14s %8.3f s  %10.0f files/s\n", l, t, n / t }'
}
time_it "plxview id" "$build/bin/plxview" id "${files[@]}"
time_it "file -b" file -b "${files[@]}"
