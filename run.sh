#!/usr/bin/env bash
# Installs what is missing, builds if needed, and runs orcad-import with the
# given arguments: ./run.sh FILE [options]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/tools/deps.sh"
deps_install
if [ ! -f "$here/build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$here/build" -j "$(nproc)" >/dev/null
exec "$here/build/bin/orcad-import" "$@"
