#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Sourced by test.sh and run.sh; quick when everything is there.
deps_install() {
  local wanted=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev
                clang libclang-rt-14-dev librsvg2-bin qt6-base-dev
                g++-mingw-w64-i686 wine wine32
                python3-jsonschema fonts-liberation
                nlohmann-json3-dev  # orcad-import reads layer map files with it; the tests, saved documents
                kicad  # its pcbnew module checks the KiCad export
                gerbv python3-numpy python3-pil  # the artwork judge draws and compares Gerbers
                "$@")
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # wine32 (the 32-bit Windows programs under Wine) comes from the i386 architecture.
  if [[ " ${missing[*]} " == *" wine32 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}
