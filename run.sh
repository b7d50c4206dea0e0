#!/usr/bin/env bash
# Installs what is missing, builds if needed, and runs orcad-import with the
# given arguments: ./run.sh FILE [options]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/tools/deps.sh"
# What the program needs; Qt 6 only for the windows of --gui. The tests'
# packages (KiCad, Wine, test frameworks) are test.sh's.
gui=""
for arg in "$@"; do [ "$arg" = "--gui" ] && gui=qt6-base-dev; done
installed=no
if [ -n "$(deps_missing "${program_packages[@]}" $gui)" ]; then
  deps_install_program $gui
  installed=yes
fi
log="$here/build/build.log"
mkdir -p "$here/build"
# A package just installed (Qt for --gui) is found by configuring again.
if [ ! -f "$here/build/CMakeCache.txt" ] || [ "$installed" = yes ]; then
  if ! cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
fi
# Only the program and what it loads (the plug-in, the platform runtime, the
# stand-ins): the tests are built by test.sh.
if ! cmake --build "$here/build" -j "$(nproc)" --target orcad-import >"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build failed (log above, also in $log)" >&2
  exit 1
fi
exec "$here/build/bin/orcad-import" "$@"
