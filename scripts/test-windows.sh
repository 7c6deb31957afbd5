#!/usr/bin/env bash
# Installs what is missing (Google Benchmark for Windows included, built once from Debian's
# source package), cross-builds combobench.exe, combobench-bench.exe and the Windows tests with
# mingw-w64, and runs them under Wine: the unit tests headless, a filtered run of the suite, the
# real window on a private Xvfb display.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
scripts/install-deps.sh "${windows_packages[@]}"
scripts/windows-benchmark.sh
# No Mono or Gecko prompts when Wine creates its prefix on a fresh machine, and no menu folders
# in the user's home from its menu builder; no debugger either, which would end a process whose
# thread other than the main one faulted with status 0.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winedbg.exe,winemenubuilder.exe=d"
# A prefix of the tests' own in the build folder (the test presets name it too), never the user's.
export WINEPREFIX="$PWD/build/windows/wine-prefix"
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver64
mkdir -p build/windows
# Made once, before CTest lists the tests under Wine, whose listing has a timeout: Wine processes
# that start in a prefix not yet made make it first, which can take minutes on a loaded machine.
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "making the Wine prefix $WINEPREFIX"
  env -u DISPLAY "$wine" wineboot --init >/dev/null 2>&1 ||
    { echo "wineboot could not make the Wine prefix $WINEPREFIX" >&2; exit 1; }
  "$wineserver" -w
fi
cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows --timeout 120
