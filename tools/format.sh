#!/usr/bin/env bash
# The tree's C++ sources (*.h, *.cpp; never the build folders) against
# .clang-format.
#
#   tools/format.sh [FILE...]          formats the files in place
#   tools/format.sh --check [FILE...]  lists the files that differ; exit 1 if any
#
# Without FILE, every source git tracks (outside a git checkout, every source
# under the tree but build*/ folders).
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
formatter=$(command -v clang-format || command -v clang-format-14 || true)
[ -n "$formatter" ] || { echo "format.sh: no clang-format (apt-get install clang-format)" >&2; exit 2; }

if [ $# -gt 0 ]; then
  files=("$@")
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.h' '*.cpp')
else
  mapfile -t files < <(find . -path './build*' -prune -o -path './.*' -prune -o \
                            -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort)
fi

differ=0
for f in "${files[@]}"; do
  if [ $check -eq 1 ]; then
    if ! "$formatter" --style=file "$f" | cmp -s - "$f"; then
      echo "$f"
      differ=$((differ + 1))
    fi
  else
    "$formatter" --style=file -i "$f"
  fi
done
if [ $check -eq 1 ] && [ $differ -gt 0 ]; then
  echo "format.sh: $differ of ${#files[@]} files differ from .clang-format (tools/format.sh formats them)" >&2
  exit 1
fi
exit 0
