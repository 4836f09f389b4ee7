#!/usr/bin/env bash
# plxview info over builder presentations of 200, 400 and 800 pages (charts on three pages in
# five), beside a one-page run that holds the start-up: elapsed time and peak resident memory
# (GNU time), each run three times, best kept. Both should grow linearly with the pages: the
# report gives the time and memory per page over the one-page run and says whether the larger
# runs cost at most 1.3 times per page what the 200-page run does.
#   bench/flw_info_scaling.sh [PAGES...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BUILD_DIR:-$root/build}
bin=$build/bin
pages=("$@")
[ ${#pages[@]} -gt 0 ] || pages=(200 400 800)
pages=(1 "${pages[@]}")
if [ ! -x "$bin/plxview" ] || [ ! -f "$bin/rdflw.so" ] || [ ! -f "$bin/vectorview.so" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target plxview rdflw vectorview filterhub viewwin >&2
fi
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed: apt-get install time" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR=$dir/windir
mkdir -p "$PLX_WINDIR"
. "$root/bench/timing.sh"
${CXX:-c++} -std=c++20 -O2 -I "$root/tests/support" -I "$root/include" -I "$root/platform/include" \
  "$root/bench/flw_write.cpp" "$root/tests/support/bytebuilder.cpp" "$root/tests/support/tempfiles.cpp" -o "$dir/flw_write"
: >"$dir/report"
for n in "${pages[@]}"; do
  f=$("$dir/flw_write" "$n" "$dir" "p$n.prs")
  "$bin/plxview" info "$f" >"$dir/info" || { echo "plxview info failed on $n pages" >&2; exit 1; }
  grep -q "^sections: $n\$" "$dir/info" || { echo "$n pages: $(tail -1 "$dir/info")" >&2; exit 1; }
  best_s="" best_kb=""
  for _ in 1 2 3; do
    s=$(seconds /usr/bin/time -f "%M" -o "$dir/t" "$bin/plxview" info "$f")
    read -r kb <"$dir/t"
    if [ -z "$best_s" ] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then best_s=$s; fi
    if [ -z "$best_kb" ] || [ "$kb" -lt "$best_kb" ]; then best_kb=$kb; fi
  done
  printf "%5d pages  %8d bytes  %7.3f s  peak %7.1f MiB\n" "$n" "$(stat -c %s "$f")" "$best_s" \
    "$(awk -v k="$best_kb" 'BEGIN { print k / 1024 }')"
  echo "$n $best_s $best_kb" >>"$dir/report"
done
# Per page over the one-page run; linear when no larger run costs more than 1.3 times per page
# what the first does (memory below 2 KiB a page is within the resident size's page steps).
awk 'NR == 1 { t1 = $2; m1 = $3; next }
  { tp = ($2 - t1) / ($1 - 1); mp = ($3 - m1) / ($1 - 1);
    if (NR == 2) { t0 = tp; m0 = mp }
    ok = (t0 <= 0 || tp <= 1.3 * t0) && (mp <= 2 || mp <= 1.3 * m0);
    printf "%5d pages: %.3f ms and %.2f KiB per page: %s\n", $1, tp * 1000, mp, ok ? "linear" : "NOT linear" }' "$dir/report"
