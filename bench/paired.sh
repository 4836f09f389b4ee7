# Paired whole-process timing for the bench scripts (sourced): A and B run in turn, A B A B ...,
# after one warm-up each; prints both medians and the median of the pair-by-pair ratios A/B.
#   paired LABEL RUNS -- COMMAND_A ... -- COMMAND_B ...
# The commands' output goes to /dev/null. Sets PAIRED_A, PAIRED_B (median seconds), PAIRED_RATIO.

. "$(dirname "${BASH_SOURCE[0]}")/timing.sh"

paired() {
  local label=$1 runs=$2
  shift 2
  [ "$1" = "--" ] && shift
  local a=() b=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  seconds "${a[@]}" >/dev/null
  seconds "${b[@]}" >/dev/null
  local ta=() tb=() r=()
  for _ in $(seq "$runs"); do
    local x y
    x=$(seconds "${a[@]}")
    y=$(seconds "${b[@]}")
    ta+=("$x") tb+=("$y")
    r+=("$(awk -v x="$x" -v y="$y" 'BEGIN { printf "%.4f", (y > 0) ? (x / y) : 0 }')")
  done
  PAIRED_A=$(printf '%s\n' "${ta[@]}" | median)
  PAIRED_B=$(printf '%s\n' "${tb[@]}" | median)
  PAIRED_RATIO=$(printf '%s\n' "${r[@]}" | median)
  printf '%-28s A %8.2f ms   B %8.2f ms   A/B %6.2f  (medians of %d pairs)\n' "$label" \
    "$(awk -v t="$PAIRED_A" 'BEGIN { print t * 1000 }')" "$(awk -v t="$PAIRED_B" 'BEGIN { print t * 1000 }')" \
    "$PAIRED_RATIO" "$runs"
}
