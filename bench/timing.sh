# Whole-process timing for the bench scripts (sourced; bash 5 for EPOCHREALTIME). A command's
# output goes to /dev/null and a failing run is timed like any other: the scripts check results
# apart from timing them.
#   seconds [-o FILE] COMMAND...   wall seconds of one run (standard output to FILE when given)
#   best RUNS COMMAND...           the fastest of RUNS runs, in seconds
#   median                         the median of the numbers on standard input, one a line
#   peak_kib COMMAND...            the peak resident KiB of one run (GNU time), "?" without it;
#                                  answers the command's status

seconds() {
  local out=/dev/null
  if [ "$1" = "-o" ]; then
    out=$2
    shift 2
  fi
  local s=$EPOCHREALTIME
  "$@" >"$out" 2>/dev/null || true
  local e=$EPOCHREALTIME
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.6f", e - s }'
}

best() {
  local runs=$1 t best=
  shift
  for _ in $(seq "$runs"); do
    t=$(seconds "$@")
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
  done
  echo "$best"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

peak_kib() {
  if [ ! -x /usr/bin/time ]; then
    echo "?"
    return 0
  fi
  local f rc=0
  f=$(mktemp)
  /usr/bin/time -f %M -o "$f" "$@" >/dev/null 2>&1 || rc=$?
  tail -1 "$f"  # after GNU time's note of a failing status
  rm -f "$f"
  return $rc
}
