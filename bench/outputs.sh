#!/usr/bin/env bash
# Every output of the real designs and of some generated boards, to compare
# two builds byte for byte.
#
#   bench/outputs.sh BIN OUT [REALDATA]    # BIN: a build's bin folder (or the build)
#   bench/outputs.sh --compare OUT1 OUT2
#
# Each design is imported four ways (events at Detailed; auto-mapped with
# colours at Full without two rule boxes; auto-mapped with the KiCad export
# and the SVG picture; Brief without warnings), each into
# a folder of its own under OUT: the document, the report, standard output
# and standard error (with the exit code). The generated boards (1000 and
# 4000 components, mixed and sorted) are made once by the build's
# make-large-design into OUT/../outputs-boards. --compare runs `diff -r`
# and ignores only the report's "Date" and "Time" lines.
set -euo pipefail

if [ "${1:-}" = --compare ]; then
  [ $# -eq 3 ] || { echo "usage: $0 --compare OUT1 OUT2" >&2; exit 2; }
  diff -r -I '^Time     : ' -I '^Date     : ' "$2" "$3" && echo "identical"
  exit
fi
[ $# -ge 2 ] || { echo "usage: $0 BIN OUT [REALDATA] | --compare OUT1 OUT2" >&2; exit 2; }
bin=$(realpath "$1")
[ -d "$bin/bin" ] && bin=$bin/bin
[ -x "$bin/orcad-import" ] || { echo "no orcad-import in $bin" >&2; exit 2; }
out=$(realpath -m "$2")
realdata=${3:-$(dirname "$0")/../../shared/realdata}
boards=$(dirname "$out")/outputs-boards
rm -rf "$out"
mkdir -p "$out" "$boards"
for n in 1000 4000; do
  [ -f "$boards/L$n.MAX" ] || "$bin/make-large-design" $n "$boards/L$n.MAX" >/dev/null
  [ -f "$boards/S$n.MAX" ] || "$bin/make-large-design" $n "$boards/S$n.MAX" --sorted >/dev/null
done

run() {  # NAME FILE OPTIONS...
  local name=$1 file=$2
  shift 2
  local d=$out/$name rc=0
  mkdir -p "$d"
  (cd "$d" && "$bin/orcad-import" "$file" --output doc.PcbDoc.json "$@" >stdout 2>stderr) || rc=$?
  echo "rc=$rc" >>"$d/stdout"
}
shopt -s nullglob nocaseglob
for f in "$realdata"/*.max "$realdata"/*.llb "$boards"/*.MAX; do
  f=$(realpath "$f")
  n=$(basename "$f")
  run "$n.a" "$f" --skip-unmapped --detail Detailed --events
  run "$n.b" "$f" --auto-map --colors --detail Full --no-mask-rules --no-via-under-pad
  run "$n.k" "$f" --auto-map --kicad --svg doc.svg
  run "$n.c" "$f" --skip-unmapped --detail Brief --no-warnings
done
echo "$(find "$out" -type f | wc -l) files in $out"
