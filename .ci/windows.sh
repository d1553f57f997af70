#!/usr/bin/env bash
# CI stage for Windows: cross-builds the tool and its tests with MinGW-w64 (build-windows/), runs
# the whole test suite under Wine, then runs the Windows and the Linux tool (build/, built
# before this stage) side by side on the example exchange and a generated one, and fails unless
# their console output and every file they leave are byte-identical (the SYS error number of a
# failed deletion is the platform's own and may differ).
#
#   .ci/windows.sh          (called from .ci/run; safe to repeat; JOBS=N limits the build jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}

# --- Packages: installed only when one is missing.
packages=(g++-mingw-w64-x86-64-posix wine wine64)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for package in "${packages[@]}"; do installed "$package" || missing+=("$package"); done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${packages[@]}"
fi

# --- Wine: one prefix, created once, and one persistent wineserver for the whole stage. The
# server and Wine's services are started here with all three standard streams redirected:
# started later by a test, they would inherit ctest's pipe and ctest would never end.
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine}
mkdir -p "$WINEPREFIX"

startWineserver() {
  for _ in 1 2 3; do
    setsid wineserver -p </dev/null >/dev/null 2>&1 && return 0
    # One is running already: a persistent one is kept; one that is about to end (it ends as
    # soon as its last client is gone, 3 s at most) is waited for.
    timeout 5 wineserver -w </dev/null >/dev/null 2>&1 || return 0
  done
  echo "cannot start a persistent wineserver" >&2
  return 1
}
startWineserver
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
[ -f "$WINEPREFIX/system.reg" ] || echo "creating the Wine prefix $WINEPREFIX"
# Creates the prefix when it is new, and starts Wine's services under the persistent server.
wineboot --init </dev/null >/dev/null 2>&1

# --- The Windows build and its whole test suite under Wine.
CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs cmake --workflow --preset windows \
  </dev/null

# --- Same bytes as the Linux build.
if [ ! -x build/stockscreen ] || [ ! -x build/bench/generate_exchange ]; then
  cmake --preset default
  cmake --build --preset default -j"$jobs" --target stockscreen generate_exchange
fi
linuxTool=$root/build/stockscreen
windowsTool=$root/build-windows/stockscreen.exe
work=$root/build-windows/same-bytes
rm -rf "$work"
mkdir -p "$work"
failures=0

# startFrom NAME SOURCE: the files that case NAME starts from.
startFrom() {
  mkdir -p "$work/$1"
  cp -r "$2" "$work/$1/start"
}

# same NAME [ARG...]: runs both tools with ARG... on copies of case NAME's files and compares
# their standard output and the files they leave behind.
same() {
  local name=$1 dir=$work/$1
  shift
  cp -r "$dir/start" "$dir/linux"
  cp -r "$dir/start" "$dir/windows"
  (cd "$dir/linux" && "$linuxTool" "$@" </dev/null >"$dir/linux.out")
  (cd "$dir/windows" && wine "$windowsTool" "$@" </dev/null >"$dir/windows.out")
  if ! diff -r "$dir/linux" "$dir/windows" >"$dir/files.diff"; then
    echo "DIFFERENT  $name: files (see $dir/files.diff)"
    failures=$((failures + 1))
  elif cmp -s "$dir/linux.out" "$dir/windows.out"; then
    echo "same       $name: $(wc -c <"$dir/linux.out") console bytes, $(find "$dir/linux" -type f | wc -l) files"
  elif cmp -s <(sed -E 's/SYS[0-9]{4}/SYS..../' "$dir/linux.out") \
    <(sed -E 's/SYS[0-9]{4}/SYS..../' "$dir/windows.out"); then
    echo "same       $name: but the SYS error number ($(grep -o 'SYS[0-9]*' "$dir/linux.out") on Linux," \
      "$(grep -o 'SYS[0-9]*' "$dir/windows.out") on Windows)"
  else
    echo "DIFFERENT  $name: console output"
    diff <(od -c "$dir/linux.out") <(od -c "$dir/windows.out") | head -20 || true
    failures=$((failures + 1))
  fi
}

year=$(date +%Y)
mkdir "$work/generated"
build/bench/generate_exchange 264 "$year" "$work/generated"
last=$(tail -n 1 "$work/generated/$year.PRN" | cut -d, -f3)
for variant in argument clock-year replacing two-arguments no-stock-list report-is-a-folder \
  extra-files; do
  startFrom "exchange-$variant" "$work/generated"
done
printf 'old report\r\n' >"$work/exchange-replacing/start/$last"
rm "$work/exchange-no-stock-list/start/AANDELEN.LST"
mkdir "$work/exchange-report-is-a-folder/start/$last"
printf 'x' >"$work/exchange-report-is-a-folder/start/$last/inside"
startFrom examples examples
startFrom examples-clock-year examples
startFrom examples-extra-files examples

same examples 20261218
same examples-clock-year
same examples-extra-files --csv --chart 20261218
same exchange-argument "$last"
same exchange-clock-year
same exchange-replacing "$last"
same exchange-two-arguments "$last" "$last"
same exchange-no-stock-list "$last"
same exchange-report-is-a-folder "$last"
same exchange-extra-files --csv --chart "$last"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) differ between the Windows and the Linux build" >&2
  exit 1
fi
echo "the Windows build's console output and files are the Linux build's"
