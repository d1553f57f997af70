#!/usr/bin/env bash
# CI stage for Windows: cross-builds the tool and its tests with MinGW-w64 (build-windows/), runs
# the whole test suite under Wine, then compares the Windows tool's runs with the Linux tool's
# (build/) through .ci/same-bytes.sh, a sparse quote file past 4 GiB included: console output and
# every file left byte-identical (the SYS error number of a failed deletion is the platform's own
# and may differ).
#
#   .ci/windows.sh          (called from .ci/run; safe to repeat; JOBS=N limits the build jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}

scripts/install-build-deps --windows

# --- Wine: one prefix, created once, and one persistent wineserver for the whole stage. The
# server and Wine's services are started here with all three standard streams redirected:
# started later by a test, they would inherit ctest's pipe and ctest would never end. The prefix
# is the checkout's own: the stage of another checkout stops its server when it ends, and every
# Wine program of the same prefix with it.
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine-prefix}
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
.ci/same-bytes.sh --large-file --own-error-numbers windows \
  wine "$root/build-windows/stockscreen.exe"
