#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR BUILT_PROGRAM EXAMPLES_DIR
# Installs the build into a fresh folder, moves the installed tree elsewhere
# (nothing in it may point back at the build or at where it was installed),
# and imports examples/DEMO.MAX with the installed orcad-import. The program,
# the plug-in, the platform runtime and the stand-ins must all come from the
# installed tree, and the document and report must be byte-identical to those
# of the build tree's program. The import loads no Qt; --gui opens the
# graphical presenter's module from the tree. Without its plug-in (or, for
# --gui, its graphical module) the installed program exits 3 naming the file
# it looked for.
set -euo pipefail
cmake=$1
build=$(realpath "$2")
built=$(realpath "$3")
examples=$(realpath "$4")
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
fail=0
failed() {
  echo "FAIL: $*" >&2
  fail=1
}

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log"
mv "$work/prefix" "$work/moved"
tree=$work/moved
program=$tree/bin/orcad-import
[ -x "$program" ] || { cat "$work/install.log" >&2; echo "FAIL: no bin/orcad-import installed" >&2; exit 1; }
echo "installed tree:"
(cd "$tree" && find . -type f | sort | sed 's/^\.\//  /')

mkdir -p "$work/in" "$work/built" "$work/installed" "$work/cfg-built" "$work/cfg-installed"
cp "$examples/DEMO.MAX" "$work/in/"
export SOURCE_DATE_EPOCH=1700000000
run() {  # program, output folder, settings folder, extra environment...
  local exe=$1 out=$2 cfg=$3
  shift 3
  (cd "$work/in" && env XDG_CONFIG_HOME="$cfg" "$@" "$exe" --quiet --output "$out/DEMO.PcbDoc.json" DEMO.MAX)
}

built_rc=0
run "$built" "$work/built" "$work/cfg-built" >"$work/built.log" 2>&1 || built_rc=$?
installed_rc=0
# LD_DEBUG=files names every library the loader initialises, by its path.
run "$program" "$work/installed" "$work/cfg-installed" LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" \
  >"$work/installed.log" 2>&1 || installed_rc=$?
[ "$built_rc" = 0 ] || { cat "$work/built.log" >&2; failed "the build tree's import exits $built_rc"; }
[ "$installed_rc" = 0 ] || { cat "$work/installed.log" >&2; failed "the installed import exits $installed_rc"; }

for name in DEMO.PcbDoc.json DEMO.rpt; do
  if [ ! -s "$work/installed/$name" ]; then
    failed "the installed import wrote no $name"
  elif ! cmp -s "$work/built/$name" "$work/installed/$name"; then
    failed "$name differs between the build tree and the installed tree"
    diff "$work/built/$name" "$work/installed/$name" | head -8 >&2 || true
  fi
done
cmp -s "$work/cfg-built/Quenary/Kestrune.ini" "$work/cfg-installed/Quenary/Kestrune.ini" ||
  failed "the settings files differ"

loaded=$(cat "$work"/ld.* 2>/dev/null | sed -n 's/.*calling init: //p' | sort -u)
for lib in libTarselPlatform.so libKorvex.so libTarselClient.so OrcadLayoutImporter.so; do
  path=$(grep "/$lib\$" <<<"$loaded" | xargs -r realpath || true)
  [ "$path" = "$tree/lib/orcad-import/$lib" ] || failed "$lib was loaded from '${path:-nowhere}'"
done

# A run without windows loads no Qt: the graphical presenter is a module of
# its own, opened for --gui only.
grep -q "/libQt6" <<<"$loaded" && failed "an import without --gui loaded Qt: $(grep /libQt6 <<<"$loaded" | head -1)"
gui=$tree/lib/orcad-import/OrcadImportGui.so
if [ -f "$gui" ]; then
  # A path too long for the importer is refused after the windows' module is
  # open and before any window shows.
  long=$work/$(printf 'd%.0s' {1..130})/$(printf 'e%.0s' {1..130})
  mkdir -p "$long"
  cp "$examples/DEMO.MAX" "$long/"
  gui_rc=0
  env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/cfg-installed" \
    LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld-gui" "$program" --gui "$long/DEMO.MAX" >"$work/gui.log" 2>&1 || gui_rc=$?
  [ "$gui_rc" = 2 ] || { cat "$work/gui.log" >&2; failed "--gui with a path too long exits $gui_rc, not 2"; }
  grep -q "longer than 255" "$work/gui.log" || { cat "$work/gui.log" >&2; failed "--gui does not refuse the long path"; }
  opened=$(cat "$work"/ld-gui.* 2>/dev/null | sed -n 's/.*calling init: //p' | grep '/OrcadImportGui.so$' | xargs -r realpath || true)
  [ "$opened" = "$gui" ] || failed "OrcadImportGui.so was loaded from '${opened:-nowhere}'"
  # Without it, --gui exits 3 naming the file it looked for.
  rm "$gui"
  gui_rc=0
  "$program" --gui "$work/in/DEMO.MAX" >"$work/gui-missing.log" 2>&1 || gui_rc=$?
  [ "$gui_rc" = 3 ] || failed "without its module --gui exits $gui_rc, not 3"
  grep -q "cannot load the graphical presenter $tree/bin/../lib/orcad-import/OrcadImportGui.so" \
    "$work/gui-missing.log" || { cat "$work/gui-missing.log" >&2; failed "the missing graphical module is not named"; }
fi

# The tree without its plug-in.
rm "$tree/lib/orcad-import/OrcadLayoutImporter.so"
missing_rc=0
run "$program" "$work/installed" "$work/cfg-installed" >"$work/missing.log" 2>&1 || missing_rc=$?
[ "$missing_rc" = 3 ] || failed "without the plug-in the installed program exits $missing_rc, not 3"
grep -q "cannot load the importer module $tree/bin/../lib/orcad-import/OrcadLayoutImporter.so" \
  "$work/missing.log" || { cat "$work/missing.log" >&2; failed "the missing plug-in is not named"; }

[ $fail = 0 ] || exit 1
echo "installed tree: the demo import is byte-identical to the build tree's"
