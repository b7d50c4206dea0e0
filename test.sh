#!/usr/bin/env bash
# Installs what is missing, checks that every C++ source is formatted as
# .clang-format says (tools/format.sh formats them), builds, runs every test;
# then builds again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests again;
# then runs the fuzz targets for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
deps_install_tests
bash tools/format.sh --check

jobs=${JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The 32-bit Windows build, run under Wine against the Linux build's outputs.
JOBS=$jobs bash tests/windows/run.sh build

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DIMPORTER_SANITIZE=ON \
      -DIMPORTER_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

if [ -f fuzz/run.sh ]; then
  bash fuzz/run.sh
fi
