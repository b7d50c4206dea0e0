#!/usr/bin/env bash
# check_profile_cases.sh [--read-section] PROGRAM EXPECTED [RUNNER...]
# Runs the profile case table (tools/profile_cases.cpp) in a fresh folder and
# compares its printout with EXPECTED, the answers of the Windows profile
# functions. RUNNER (e.g. "wine") runs a Windows PROGRAM; the folder is then
# handed over as a Windows path. --read-section runs the table's files
# through the whole-section read instead (EXPECTED: its answers).
set -euo pipefail
mode=()
what="cases answer as the Windows functions do"
if [ "$1" = --read-section ]; then
  mode=(--read-section)
  what="section reads answer as the reads of each key do, from one read of the file"
  shift
fi
program=$1
expected=$2
shift 2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
argument=$folder
if [ $# -gt 0 ]; then
  argument=$(winepath -w "$folder" 2>/dev/null)
fi
if ! "$@" "$program" "${mode[@]}" "$argument" | tr -d '\r' | diff -u "$expected" -; then
  echo "profile cases: the answers differ from the expected ones (above)" >&2
  exit 1
fi
echo "profile cases: $(grep -c '^case \|^file ' "$expected") $what"
