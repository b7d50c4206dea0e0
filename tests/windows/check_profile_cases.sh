#!/usr/bin/env bash
# check_profile_cases.sh PROGRAM EXPECTED [RUNNER...]
# Runs the profile case table (tools/profile_cases.cpp) in a fresh folder and
# compares its printout with EXPECTED, the answers of the Windows profile
# functions. RUNNER (e.g. "wine") runs a Windows PROGRAM; the folder is then
# handed over as a Windows path.
set -euo pipefail
program=$1
expected=$2
shift 2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
argument=$folder
if [ $# -gt 0 ]; then
  argument=$(winepath -w "$folder" 2>/dev/null)
fi
if ! "$@" "$program" "$argument" | tr -d '\r' | diff -u "$expected" -; then
  echo "profile cases: the answers differ from the Windows functions' (above)" >&2
  exit 1
fi
echo "profile cases: $(grep -c '^case ' "$expected") cases answer as the Windows functions do"
