#!/usr/bin/env bash
# runpath_test.sh CMAKE BUILD_DIR
# Reads the run paths (RUNPATH and RPATH, readelf -d) of every program and
# module the build made and of every one the install puts in place. None may
# hold an empty entry or one that is not absolute or $ORIGIN-based: the
# loader reads those against the current folder, so a library of a matching
# name in the folder a user runs the program from would be loaded.
set -euo pipefail
cmake=$1
build=$(realpath "$2")
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
fail=0
checked=0

check_tree() {  # what, folder
  local what=$1 folder=$2 file paths entry
  while IFS= read -r -d '' file; do
    head -c 4 "$file" | grep -q $'\x7fELF' || continue
    checked=$((checked + 1))
    paths=$(readelf -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p')
    [ -n "$paths" ] || continue
    while IFS= read -r line; do
      # Leading, doubled or trailing separators are empty entries.
      case ":$line:" in *::*) echo "FAIL: $what ${file#$folder/}: an empty entry in [$line]" >&2; fail=1 ;; esac
      IFS=: read -r -a entries <<<"$line"
      for entry in "${entries[@]}"; do
        case $entry in
          '' | /* | '$ORIGIN' | '$ORIGIN/'*) ;;
          *) echo "FAIL: $what ${file#$folder/}: a relative entry \"$entry\" in [$line]" >&2; fail=1 ;;
        esac
      done
    done <<<"$paths"
  done < <(find "$folder" -type f \( -perm -u+x -o -name '*.so*' \) -print0)
}

check_tree "built" "$build/bin"
built=$checked
"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log"
check_tree "installed" "$work/prefix"
echo "run paths of $built built and $((checked - built)) installed programs and modules read"
[ "$built" -gt 0 ] && [ "$checked" -gt "$built" ] || { echo "FAIL: nothing to read" >&2; fail=1; }
exit $fail
