#!/usr/bin/env bash
# The whole command as a user runs it, against moving its bytes.
#
#   bench/whole_command.sh DESIGN.MAX BIN [BIN2] [--runs N] [--over]
#
# Each round times `BIN/orcad-import DESIGN.MAX --quiet --skip-unmapped
# --output DOC.json` (and BIN2's, when given: the two programs in turn) and
# the byte move `cat DESIGN.MAX > /dev/null; cp DOC.json COPY.json`, all in a
# scratch folder beside nothing else. Like with like: both write fresh files
# (the document and the copy are removed before each timed run), or, with
# --over, both write over the file of the round before. Prints every round
# and the medians: wall seconds, peak resident KiB, command over move.
set -euo pipefail

usage() { echo "usage: $0 DESIGN.MAX BIN [BIN2] [--runs N] [--over]" >&2; exit 2; }
runs=7 over=0 bins=() design=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=${2:?}; shift 2 ;;
    --over) over=1; shift ;;
    -*) usage ;;
    *) if [ -z "$design" ]; then design=$1; else bins+=("$1"); fi; shift ;;
  esac
done
[ -n "$design" ] && [ ${#bins[@]} -ge 1 ] && [ ${#bins[@]} -le 2 ] || usage
[ -f "$design" ] || { echo "no such design: $design" >&2; exit 2; }
for b in "${bins[@]}"; do [ -x "$b/orcad-import" ] || { echo "no orcad-import in $b" >&2; exit 2; }; done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/whole-command.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
doc=$scratch/DOC.json copy=$scratch/COPY.json
cp "$design" "$scratch/design.MAX"
design=$scratch/design.MAX

# wall seconds and peak KiB of one run, or "fail"
timed() {
  if /usr/bin/time -o "$scratch/time" -f '%e %M' "$@" >/dev/null 2>"$scratch/err"; then
    tail -n 1 "$scratch/time"
  else
    echo fail; cat "$scratch/err" >&2
  fi
}
import() { timed "$1/orcad-import" "$design" --quiet --skip-unmapped --output "$doc"; }
move() { timed bash -c 'cat "$1" >/dev/null; cp "$2" "$3"' _ "$design" "$doc" "$copy"; }

import "${bins[0]}" >/dev/null  # warm-up: the design and the programs in the page cache
move >/dev/null
printf 'round  load   move_s  %s\n' "$(for i in "${!bins[@]}"; do printf 'cmd%d_s  peak%d_KiB  cmd%d/move  ' $i $i $i; done)"
results=$scratch/results
for ((r = 1; r <= runs; r++)); do
  line="$r $(cut -d' ' -f1 /proc/loadavg)"
  row=()
  for b in "${bins[@]}"; do
    [ $over = 1 ] || rm -f "$doc"
    row+=("$(import "$b")")
  done
  [ $over = 1 ] || rm -f "$copy"
  m=$(move)
  line+=" ${m%% *}"
  for x in "${row[@]}"; do
    line+=" $x $(awk -v a="${x%% *}" -v b="${m%% *}" 'BEGIN { printf "%.2f", a / b }')"
  done
  echo "$line" | tee -a "$results"
done
awk -v n="${#bins[@]}" '
  function median(a, k,   i, j, t) {
    for (i = 1; i <= k; ++i) for (j = i + 1; j <= k; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  { k++; mv[k] = $3; for (i = 0; i < n; ++i) { c[i, k] = $(4 + 3 * i); p[i, k] = $(5 + 3 * i); q[i, k] = $(6 + 3 * i) } }
  END {
    printf "median      %s", median(mv, k)
    for (i = 0; i < n; ++i) {
      delete a; for (j = 1; j <= k; ++j) a[j] = c[i, j]; x = median(a, k)
      delete a; for (j = 1; j <= k; ++j) a[j] = p[i, j]; y = median(a, k)
      delete a; for (j = 1; j <= k; ++j) a[j] = q[i, j]; z = median(a, k)
      printf " %s %s %s", x, y, z
    }
    printf "\n"
  }' "$results"
