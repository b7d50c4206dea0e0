#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in build-fuzz,
# seeds the load fuzzer's corpus from the fixture writer and, when present,
# the real designs, and runs every target for a bounded time. Any crash,
# leak or sanitizer report fails the script. Needs no network.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-30}"
realdata="${IMPORTER_REALDATA:-$root/../shared/realdata}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DIMPORTER_FUZZ=ON -DIMPORTER_SANITIZE=ON -DIMPORTER_TESTS=OFF -DIMPORTER_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$build" --target orcad_load_fuzzer orcad_report_fuzzer orcad_import_fuzzer orcad_fuzz_seeds \
  make-large-design

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
corpus="$build/corpus-load"
mkdir -p "$corpus" "$build/corpus-report" "$build/corpus-import" "$build/artifacts"
"$build/bin/orcad_fuzz_seeds" "$corpus"
# The import fuzzer starts from the same seeds and from two small boards of
# the large-design generator (every record kind the translator reads).
cp -f "$corpus"/* "$build/corpus-import/"
"$build/bin/make-large-design" 4 "$build/corpus-import/large-4.max" >/dev/null
"$build/bin/make-large-design" 9 "$build/corpus-import/sorted-9.max" --sorted >/dev/null

extra=()
if [ -d "$realdata" ]; then
  seeds="$build/corpus-realdata"
  mkdir -p "$seeds"
  # Copies only into the build folder, never into the repository.
  find "$realdata" -maxdepth 1 -type f \( -iname '*.max' -o -iname '*.llb' \) -exec cp -f {} "$seeds" \;
  extra+=("$seeds")
fi

"$build/bin/orcad_load_fuzzer" "$corpus" "${extra[@]}" -max_total_time="$seconds" -max_len=16384 \
  -rss_limit_mb=4096 -artifact_prefix="$build/artifacts/load-" -print_final_stats=1
"$build/bin/orcad_report_fuzzer" "$build/corpus-report" -max_total_time="$seconds" -max_len=4096 \
  -artifact_prefix="$build/artifacts/report-" -print_final_stats=1
"$build/bin/orcad_import_fuzzer" "$build/corpus-import" "${extra[@]}" -max_total_time="$seconds" -max_len=16384 \
  -rss_limit_mb=4096 -timeout=30 -artifact_prefix="$build/artifacts/import-" -print_final_stats=1
# The whole import once on every real design as it stands (the runs above
# see only their first 16 KB).
if [ -d "${seeds:-}" ] && [ -n "$(ls -A "$seeds")" ]; then
  "$build/bin/orcad_import_fuzzer" "$seeds"/* -rss_limit_mb=4096 -timeout=60 \
    -artifact_prefix="$build/artifacts/import-real-"
fi
echo "fuzz: no crash, leak or sanitizer report"
