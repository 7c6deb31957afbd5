#!/usr/bin/env bash
# Installs what is missing, cross-builds the Windows x64 code with mingw-w64 and runs its tests
# under Wine (no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh cmake ninja-build g++-mingw-w64-x86-64-posix wine64 googletest
export WINEDEBUG=-all
cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows --timeout 120
