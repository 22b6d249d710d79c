#!/usr/bin/env bash
# Counts the instructions of one region of bench/instr_count.cpp under callgrind, collecting only
# inside MeasuredRegion() (less the calls of the function the region excludes, if any), and prints
# as its last line "REGION: N instructions per UNIT".
# Builds in the run command's Release tree; with --built it takes instr_count as the caller built
# it there, so that counts run side by side never build the one tree at once. The drawing runs
# the span loops of this processor, or with --portable those of a processor without AVX2; the
# line before the count names them and their budget. Fails when the region is unknown, when
# nothing was collected (a toggle that matches no function collects 0), or when the count per
# unit is over the budget the region names for those loops.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$root/build/release
built=0
portable=()
while [ $# -gt 1 ]; do
  case $1 in
    --built) built=1 ;;
    --portable) portable=(--portable) ;;
    *) break ;;
  esac
  shift
done
if [ $# -ne 1 ]; then
  echo "usage: scripts/count_instructions.sh [--built] [--portable] REGION" >&2
  [ -x "$tree/instr_count" ] && "$tree/instr_count" >&2 || true
  exit 2
fi
region=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$built" = 0 ]; then
  source "$root/scripts/release-tree.sh"
  if ! cmake --build "$tree" --target instr_count >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    exit 1
  fi
elif [ ! -x "$tree/instr_count" ]; then
  echo "count_instructions: no instr_count built in $tree" >&2
  exit 1
fi
# A region may leave out what runs inside the calls of one function (instr_count --excluded).
if ! excluded=$("$tree/instr_count" --excluded "$region"); then
  "$tree/instr_count" >&2 || true
  exit 2
fi
if ! valgrind --tool=callgrind --collect-atstart=no '--toggle-collect=MeasuredRegion()' \
    --callgrind-out-file="$work/callgrind.out" "$tree/instr_count" "${portable[@]}" "$region" \
    >"$work/stdout" 2>"$work/stderr"; then
  grep -v '^==[0-9]*==' "$work/stderr" >&2 || true
  echo "count_instructions: instr_count $region failed" >&2
  exit 1
fi
read -r _ units unit < <(grep "^units " "$work/stdout") || true
total=$(sed -n 's/^\(summary\|totals\): *\([0-9]*\).*/\2/p' "$work/callgrind.out" | tail -n 1)
if [ -z "${total:-}" ] || [ "$total" -eq 0 ] || [ -z "${units:-}" ] || [ "$units" -le 0 ]; then
  echo "count_instructions: nothing collected inside MeasuredRegion() for $region" >&2
  exit 1
fi
if [ -n "$excluded" ]; then
  # Only the region was collected, so the function's inclusive cost is that of its calls inside.
  # awk reads to the end: leaving early would end callgrind_annotate by a broken pipe, which
  # pipefail turns into a failure once its output outgrows the pipe.
  inside=$(callgrind_annotate --inclusive=yes --threshold=100 "$work/callgrind.out" |
    awk -v fn="$excluded" '!found && index($0, ":" fn " ") { gsub(",", "", $1); print $1; found = 1 }')
  if [ -z "$inside" ]; then
    echo "count_instructions: $excluded was not called inside MeasuredRegion() for $region" >&2
    exit 1
  fi
  total=$((total - inside))
fi
per_unit=$((total / units))
read -r _ budget < <(grep "^budget " "$work/stdout") || true
read -r _ loops < <(grep "^loops " "$work/stdout") || true
echo "$region: spans on the ${loops:-?} loops, budget ${budget:-none}"
if [ -n "${budget:-}" ] && [ "$per_unit" -gt "$budget" ]; then
  echo "count_instructions: $region is over its budget of $budget instructions per $unit" >&2
  echo "$region: $per_unit instructions per $unit"
  exit 1
fi
echo "$region: $per_unit instructions per $unit"
