#!/usr/bin/env bash
# Spreadsheet readers as a user meets them, on builder-made files:
#  - plxview text on a 20,000 x 10 WK1, beside LibreOffice's CSV conversion of the same file
#    (skipped without soffice), as a ratio;
#  - plxview png --first-screen on 10,000-row against 10-row WK1, BIFF4, WK3 and QPW sheets, as a
#    ratio (near 1 means the first screen does not wait for the rest), with peak memory; the same
#    for First Choice and PFS: Plan, which scan the whole file at their first section.
#   bench/sheet_vs_soffice.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BUILD_DIR:-$root/build}
runs=${1:-5}
bin=$build/bin
gen=$build/bench/sheet_files
if [ ! -x "$gen" ]; then
  cmake -S "$root" -B "$build" -DPLX_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target sheet_files plxview sheetview rdwks rdxl rdwk3 rdqpw rdfcs rdppl >&2
fi
source "$root/bench/paired.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR=$dir/windir
mkdir -p "$PLX_WINDIR" "$dir/big" "$dir/wide" "$dir/small"
"$gen" "$dir/wide" 20000 10
"$gen" "$dir/big" 10000 10
"$gen" "$dir/small" 10 10
"$bin/plxview" id "$dir/small/s.wk1" >/dev/null  # the cache is built before anything is measured

if command -v soffice >/dev/null; then
  paired "text 20000x10 WK1 / soffice" "$runs" -- "$bin/plxview" text "$dir/wide/s.wk1" -o "$dir/out.txt" \
    -- soffice --headless --convert-to csv --outdir "$dir/csv" "$dir/wide/s.wk1"
else
  paired "text 20000x10 WK1 / id" "$runs" -- "$bin/plxview" text "$dir/wide/s.wk1" -o "$dir/out.txt" \
    -- "$bin/plxview" id "$dir/wide/s.wk1"
  echo "(soffice is not installed: plxview text is timed against identification alone)"
fi

peak() {  # file: the peak RSS of png --first-screen in MiB
  local kb
  kb=$(peak_kib "$bin/plxview" png "$1" --first-screen -o "$dir/out.png") && awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }'
}
# First Choice and PFS: Plan scan the whole file at their first section: their ratios show it.
for ext in wk1 xls wk3 wb1 fcs pln; do
  paired "png --first-screen $ext 10000/10" "$runs" -- "$bin/plxview" png "$dir/big/s.$ext" --first-screen -o "$dir/out.png" \
    -- "$bin/plxview" png "$dir/small/s.$ext" --first-screen -o "$dir/out.png"
  if [ -x /usr/bin/time ]; then
    echo "  peak memory: $(peak "$dir/big/s.$ext") MiB for 10000 rows, $(peak "$dir/small/s.$ext") MiB for 10"
  fi
done
