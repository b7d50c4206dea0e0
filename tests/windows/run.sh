#!/usr/bin/env bash
# The Windows stage of test.sh: builds the 32-bit Windows programs with
# MinGW-w64, reads the plug-in's export table back, and runs the programs
# under Wine (a private prefix, no display) on the demo board and library and
# on every real design of ../shared/realdata. Their JSON documents, reports
# and settings files must be byte-identical to those of the Linux build in
# LINUX_BUILD (default build/). Prints one clear skip line and succeeds when
# the cross compiler or Wine is missing or Wine cannot run.
#
#   tests/windows/run.sh [LINUX_BUILD]      JOBS: build parallelism
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
linux_build=$(cd "${1:-build}" && pwd)
win_build=$root/build-win32
jobs=${JOBS:-$(nproc)}
started=$SECONDS

skip() {
  echo "Windows stage skipped: $*"
  exit 0
}

command -v i686-w64-mingw32-g++-posix >/dev/null || command -v i686-w64-mingw32-g++ >/dev/null ||
  skip "no MinGW-w64 cross compiler (g++-mingw-w64-i686)"

echo "== Windows stage: cross build (build-win32)"
cmake -S . -B "$win_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" >/dev/null
cmake --build "$win_build" -j "$jobs"
bin=$win_build/bin
dll=$bin/OrcadLayoutImporter.dll

fail=0
failed() {
  echo "FAIL: $*"
  fail=1
}

# --- the module as a file ------------------------------------------------------
objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)
header=$("$objdump" -f "$dll")
grep -q "file format pei-i386" <<<"$header" || failed "OrcadLayoutImporter.dll is not a PE32 i386 file"
exports=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
          sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
wanted=$(printf '%s\n' CreateTranslateDialog GetPcbImporterDescription ImportFileIntoPcb \
         ImportLibraryComponentList ImportLibraryIntoPcb LoadOrcadPcbData RecognisedPCBFile \
         RunTranslateDialog ServerFactory | sort)
echo "Export table of OrcadLayoutImporter.dll:"
sed 's/^/  /' <<<"$exports"
[ "$exports" = "$wanted" ] || failed "the export table is not exactly the nine names"
# Only the system's DLLs and the project's own: the C++ runtime is linked in.
for file in "$bin"/*.dll "$bin"/*.exe; do
  while read -r name; do
    case "${name,,}" in
      kernel32.dll|user32.dll|shell32.dll|psapi.dll|advapi32.dll|msvcrt.dll|ole32.dll) ;;
      korvex.dll|tarselclient.dll|tarselplatform.dll) ;;
      *) failed "$(basename "$file") needs $name, which is not shipped" ;;
    esac
  done < <("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# --- Wine ------------------------------------------------------------------------
command -v wine >/dev/null || skip "Wine is not installed (wine, wine32)"
export WINEPREFIX=$win_build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== Windows stage: making the Wine prefix"
  wineboot -i >/dev/null 2>&1 || true
fi
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wine "$bin/orcad-import.exe" --help >/dev/null 2>&1 || skip "Wine cannot run 32-bit programs here"
appdata_win=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata=$(winepath -u "$appdata_win" 2>/dev/null)
[ -n "$appdata" ] && [ -d "$appdata" ] || failed "no application-data folder in the Wine prefix"

echo "== Windows stage: profile functions"
bash tests/windows/check_profile_cases.sh "$bin/profile-cases.exe" tests/windows/profile_cases.expected wine ||
  fail=1
bash tests/windows/check_profile_cases.sh --read-section "$bin/profile-cases.exe" \
  tests/windows/profile_read_section.expected wine || fail=1
section_dir=$(mktemp -d)
section_out=$(wine "$bin/profile-cases.exe" --section "$(winepath -w "$section_dir")" | tr -d '\r')
rm -rf "$section_dir"
[ "$section_out" = "$(cat tests/windows/profile_section.expected)" ] ||
  failed "WriteProfileSection: $section_out"

# --- imports, Linux against Windows ------------------------------------------------
work=$(mktemp -d)
trap 'rm -rf "$work"; wineserver -k >/dev/null 2>&1 || true' EXIT
export SOURCE_DATE_EPOCH=1700000000
inputs=("$root/examples/DEMO.MAX" "$root/examples/DEMOLIB.LLB")
realdata=${IMPORTER_REALDATA:-$root/../shared/realdata}
if [ -d "$realdata" ]; then
  while IFS= read -r file; do inputs+=("$file"); done < <(find "$realdata" -maxdepth 1 -type f \
    \( -iname '*.max' -o -iname '*.llb' \) | sort)
else
  echo "(no real designs at $realdata: the demo alone)"
fi

same=0
compare() {  # what, linux file, windows file
  if [ ! -e "$2" ] && [ ! -e "$3" ]; then return 0; fi
  if cmp -s "$2" "$3"; then return 0; fi
  failed "$1: $(basename "$2") differs between Linux and Windows"
  diff <(head -c 200000 "$2" 2>/dev/null) <(head -c 200000 "$3" 2>/dev/null) | head -8 || true
  return 1
}

# One import on both sides: the settings folder starts empty each time, so
# both write the default layer mapping first. stdin_text is what the file
# dialog of --pick reads.
stdin_text=""
import_both() {  # label, file, options...
  local label=$1 file=$2
  shift 2
  local folder name out
  folder=$(dirname "$file")
  name=$(basename "$file")
  out=$work/$label
  mkdir -p "$out/lin" "$out/win" "$out/cfg"
  rm -rf "$appdata/Quenary"
  local lin_rc=0 win_rc=0
  local file_argument=("$name")
  [ -n "$stdin_text" ] && file_argument=()
  (cd "$folder" && XDG_CONFIG_HOME=$out/cfg "$linux_build/bin/orcad-import" --quiet "$@" \
     --output "$out/lin/$name.json" "${file_argument[@]}") <<<"$stdin_text" >"$out/lin.log" 2>&1 ||
    lin_rc=$?
  (cd "$folder" && wine "$bin/orcad-import.exe" --quiet "$@" \
     --output "$(winepath -w "$out/win")\\$name.json" "${file_argument[@]}") <<<"$stdin_text" \
    >"$out/win.log" 2>&1 || win_rc=$?
  local ok=1
  [ "$lin_rc" = "$win_rc" ] || { failed "$label: exit status $lin_rc on Linux, $win_rc on Windows"; ok=0; }
  for f in "$out"/lin/* "$out"/win/*; do
    [ -e "$f" ] || continue
    local other=${f/\/lin\//\/win\/}
    [ "$other" = "$f" ] && other=${f/\/win\//\/lin\/}
    [ -e "$other" ] || { failed "$label: $(basename "$f") written on one side only"; ok=0; }
  done
  for f in "$out"/lin/*; do
    [ -e "$f" ] || continue
    compare "$label" "$f" "$out/win/$(basename "$f")" || ok=0
  done
  compare "$label settings" "$out/cfg/Quenary/Kestrune.ini" "$appdata/Quenary/Kestrune.ini" || ok=0
  # The status lines, without the paths that name the output folders.
  local lin_status win_status
  lin_status=$(tr -d '\r' <"$out/lin.log" | grep -v '^Report: \|^Document: ' || true)
  win_status=$(tr -d '\r' <"$out/win.log" | grep -v '^Report: \|^Document: ' || true)
  [ "$lin_status" = "$win_status" ] || { failed "$label: the messages differ"; ok=0;
    diff <(echo "$lin_status") <(echo "$win_status") | head -6 || true; }
  if [ $ok = 1 ]; then
    same=$((same + 1))
    printf '  %-70s same (exit %s, %s files)\n' "$label" "$lin_rc" "$(ls "$out/lin" | wc -l)"
  fi
}

echo "== Windows stage: imports under Wine against Linux"
count=0
import_both demo-board "$root/examples/DEMO.MAX"
import_both demo-board-saved "$root/examples/DEMO.MAX" --map TOP=Mid\ Layer\ 3 --save-defaults \
  --detail Detailed --events
import_both demo-library "$root/examples/DEMOLIB.LLB"
stdin_text=DEMOLIB.LLB import_both demo-library-picked "$root/examples/DEMOLIB.LLB" --pick --library
import_both demo-components "$root/examples/DEMO.MAX" --component SOIC8 --component DIP14
# A board cut short: the load fails, with its messages and its report.
mkdir -p "$work/cut"
head -c 6000 "$root/examples/DEMO.MAX" >"$work/cut/CUT.MAX"
import_both demo-board-cut-short "$work/cut/CUT.MAX"
count=6
for file in "${inputs[@]:2}"; do
  import_both "$(basename "$file")" "$file" --skip-unmapped --detail Detailed --events
  count=$((count + 1))
done

echo "== Windows stage: --recognise"
recognised=0
for file in "${inputs[@]}"; do
  folder=$(dirname "$file")
  name=$(basename "$file")
  lin_rc=0 win_rc=0
  lin=$(cd "$folder" && "$linux_build/bin/orcad-import" --recognise "$name" 2>&1) || lin_rc=$?
  win=$(cd "$folder" && wine "$bin/orcad-import.exe" --recognise "$name" 2>&1 | tr -d '\r') ||
    win_rc=$?
  if [ "$lin" = "$win" ] && [ "$lin_rc" = "$win_rc" ]; then
    recognised=$((recognised + 1))
  else
    failed "--recognise $name: \"$lin\" ($lin_rc) on Linux, \"$win\" ($win_rc) on Windows"
  fi
done
(cd "$root/tests/windows" && wine "$bin/orcad-import.exe" --recognise run.sh >/dev/null 2>&1) &&
  failed "--recognise accepts a file that is not an OrCAD design"

echo "== Windows stage: devices, stops and kills"
# The document, the picture and the layer map go into NUL as a stream: the
# import succeeds, its report lies beside the design, and no file is made.
mkdir -p "$work/nul"
cp "$root/examples/DEMO.MAX" "$work/nul/"
nul_rc=0
(cd "$work/nul" && wine "$bin/orcad-import.exe" -q --output NUL --svg NUL --write-layer-map NUL DEMO.MAX) \
  >"$work/nul.log" 2>&1 || nul_rc=$?
left=$(cd "$work/nul" && ls -A | grep -v '^DEMO\.MAX$\|^DEMO\.rpt$' || true)
if [ "$nul_rc" = 0 ] && [ -f "$work/nul/DEMO.rpt" ] && [ -z "$left" ]; then
  echo "  --output NUL --svg NUL --write-layer-map NUL: exit 0, the report beside the design, no other file"
else
  failed "--output NUL: exit $nul_rc, left: ${left:-nothing}, $(tr -d '\r' <"$work/nul.log" | tail -2)"
fi
# A single import stopped while it writes its document leaves no temporary
# file beside it (it is removed while still open).
mkdir -p "$work/stop"
"$linux_build/bin/make-large-design" 20000 "$work/stop/BIG1.MAX" >/dev/null
(cd "$work/stop" && exec wine "$bin/orcad-import.exe" -q --skip-unmapped BIG1.MAX) >"$work/stop.log" 2>&1 &
pid=$!
for _ in $(seq 1000); do
  compgen -G "$work/stop/BIG1.PcbDoc.json.~*" >/dev/null && break
  sleep 0.01
done
writing=$(compgen -G "$work/stop/BIG1.PcbDoc.json.~*" || true)
kill -INT "$pid"
stop_rc=0
wait "$pid" 2>/dev/null || stop_rc=$?
left=$(cd "$work/stop" && ls -A | grep -v '^BIG1\.MAX$\|^BIG1\.rpt$' || true)
if [ -n "$writing" ] && [ "$stop_rc" = 58 ] && [ -z "$left" ]; then
  echo "  an import stopped while writing its document: STATUS_CONTROL_C_EXIT, no temporary file left"
else
  failed "an import stopped while writing: ${writing:-no temporary seen}, exit $stop_rc, left: ${left:-nothing}"
fi
rm -f "$work"/stop/BIG1.rpt
# A collection of boards that take a while: stopped (Wine turns SIGINT into
# the console's Ctrl-C), it ends with STATUS_CONTROL_C_EXIT and leaves no
# scratch folder; killed, its imports end with it (the job is closed).
for n in 2 3 4; do cp "$work/stop/BIG1.MAX" "$work/stop/BIG$n.MAX"; done
temp=$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')" 2>/dev/null)
running_imports() { { pgrep -f -- "--skip-unmapped -- BIG[0-9].MAX" || true; } | wc -l; }
for stop in INT KILL; do
  rm -rf "$temp"/orcad-import-* "$work"/stop/*.json "$work"/stop/*.rpt
  (cd "$work/stop" && exec wine "$bin/orcad-import.exe" -q --skip-unmapped BIG1.MAX BIG2.MAX BIG3.MAX BIG4.MAX) \
    >"$work/stop.log" 2>&1 &
  pid=$!
  for _ in $(seq 200); do
    [ "$(running_imports)" -gt 0 ] && break
    sleep 0.05
  done
  sleep 0.3  # past its start, in its import
  before=$(running_imports)
  kill -"$stop" "$pid"
  stop_rc=0
  wait "$pid" 2>/dev/null || stop_rc=$?
  for _ in $(seq 100); do
    [ "$(running_imports)" = 0 ] && break
    sleep 0.05
  done
  after=$(running_imports)
  scratch=$(ls -d "$temp"/orcad-import-* 2>/dev/null || true)
  if [ "$stop" = INT ]; then
    if [ "$before" -gt 0 ] && [ "$stop_rc" = 58 ] && [ -z "$scratch" ] && [ "$after" = 0 ]; then
      echo "  a collection stopped with $before imports running: STATUS_CONTROL_C_EXIT, no scratch folder left"
    else
      failed "a stopped collection: $before running, exit $stop_rc, $after left running, scratch: ${scratch:-none}"
    fi
  else
    # An import that ran on to its end would have written its document.
    sleep 2
    documents=$(ls "$work"/stop/*.json 2>/dev/null || true)
    if [ "$before" -gt 0 ] && [ "$after" = 0 ] && [ -z "$documents" ]; then
      echo "  a collection killed with $before imports running: they end with it, no document written"
    else
      failed "a killed collection: $before running, $after left running, written: ${documents:-none}"
    fi
    rm -rf "$temp"/orcad-import-*
  fi
done

echo "Windows stage: $same of $count imports byte-identical to Linux," \
     "$recognised of ${#inputs[@]} recognitions alike, in $((SECONDS - started)) s"
[ $fail = 0 ] || { echo "Windows stage FAILED"; exit 1; }
echo "Windows stage passed"
