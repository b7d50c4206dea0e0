#!/usr/bin/env bash
# The Debian packages this project needs, installed when missing (quick when
# everything is there). Sourced by run.sh and test.sh:
#   deps_install_program [more...]  what building and running orcad-import needs
#   deps_install_tests              that and what the tests, the Windows build
#                                   and the fuzzers need
# The program itself needs a compiler, CMake, Ninja and one header-only JSON
# library; --gui adds Qt 6 (run.sh asks for it only then).
program_packages=(cmake ninja-build g++
                  nlohmann-json3-dev)  # the layer map files are read with it
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev
               clang-format              # test.sh checks the sources' format
               clang libclang-rt-14-dev  # the sanitizer builds and the fuzzers
               qt6-base-dev              # the graphical presenter and its tests
               librsvg2-bin fonts-liberation  # pictures of the SVG output
               g++-mingw-w64-i686 wine wine32  # the Windows build, run under Wine
               python3-jsonschema        # the JSON report against its schema
               kicad  # its pcbnew module checks the KiCad export; the program does not need it
               gerbv python3-numpy python3-pil)  # the artwork judge draws and compares Gerbers

deps_missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# Installs the packages named that are missing; true when something was installed.
deps_apt_install() {
  local missing
  mapfile -t missing < <(deps_missing "$@")
  [ ${#missing[@]} -eq 0 ] && return 1
  echo "Installing: ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # wine32 (the 32-bit Windows programs under Wine) comes from the i386 architecture.
  if [[ " ${missing[*]} " == *" wine32 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  return 0
}

deps_install_program() { deps_apt_install "${program_packages[@]}" "$@" || true; }
deps_install_tests() { deps_apt_install "${program_packages[@]}" "${test_packages[@]}" "$@" || true; }
# The name test.sh and older scripts call.
deps_install() { deps_install_tests "$@"; }
