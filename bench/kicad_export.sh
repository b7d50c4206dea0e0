#!/usr/bin/env bash
# The KiCad export beside the import, on generated boards of growing size.
#
#   bench/kicad_export.sh BUILD [SIZES] [--kicad-load]
#
# For every size (default 1000,2000,4000,8000) it writes the generated board
# (make-large-design), then prints: the import and the export in one process
# (kicad_export_bench, the smallest of 5, and their ratio); the whole command
# without and with --kicad (the smallest wall time of 3 runs each and the
# largest peak resident set, and the peak's ratio); with --kicad-load, the
# seconds KiCad's own pcbnew.LoadBoard takes on the export (Debian's
# /usr/bin/python3; each load bounded by four minutes).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD [SIZES] [--kicad-load]" >&2; exit 2; }
build=$1; shift
sizes=1000,2000,4000,8000 load=0
for a in "$@"; do
  case "$a" in
    --kicad-load) load=1 ;;
    *) sizes=$a ;;
  esac
done
bin=$build/bin
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kicad-export.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# smallest wall seconds and largest peak KiB of three runs
runs() {
  local best=999999 peak=0
  for _ in 1 2 3; do
    /usr/bin/time -o "$scratch/time" -f '%e %M' "$@" >/dev/null 2>&1
    read -r s k < "$scratch/time"
    best=$(awk -v a="$best" -v b="$s" 'BEGIN { print (b < a) ? b : a }')
    [ "$k" -gt "$peak" ] && peak=$k
  done
  echo "$best $peak"
}

printf '%-6s %-60s %-22s %-22s %-6s %s\n' size "in one process (ms)" "without --kicad" "with --kicad" peak× "KiCad load"
for n in ${sizes//,/ }; do
  max=$scratch/L$n.MAX
  "$bin/make-large-design" "$n" "$max" >/dev/null
  bench=$("$bin/kicad_export_bench" "$max" --repeat 5 | sed -E 's/.*import ([0-9.]+) ms.*KiCad export ([0-9.]+) ms.*import ([0-9.]+);.*/import \1, export \2, export\/import \3/')
  read -r s0 k0 <<<"$(runs "$bin/orcad-import" "$max" --quiet --skip-unmapped --output "$scratch/D.json")"
  read -r s1 k1 <<<"$(runs "$bin/orcad-import" "$max" --quiet --skip-unmapped --output "$scratch/D.json" --kicad "$scratch/D.kicad_pcb")"
  ratio=$(awk -v a="$k1" -v b="$k0" 'BEGIN { printf "%.2f", a / b }')
  kl=-
  if [ "$load" = 1 ]; then
    kl=$(timeout 240 /usr/bin/python3 -c "import pcbnew, time; t = time.time(); pcbnew.LoadBoard('$scratch/D.kicad_pcb'); print('%.2f s' % (time.time() - t))" 2>/dev/null || echo "over 240 s")
  fi
  printf '%-6s %-60s %-22s %-22s %-6s %s\n' "$n" "$bench" "$s0 s, $((k0 / 1024)) MiB" "$s1 s, $((k1 / 1024)) MiB" "$ratio" "$kl"
done
