#!/usr/bin/env bash
# Installs what is missing, builds if needed, and runs orcad-import with the
# given arguments: ./run.sh FILE [options]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/tools/deps.sh"
deps_install
log="$here/build/build.log"
mkdir -p "$here/build"
if [ ! -f "$here/build/CMakeCache.txt" ]; then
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
