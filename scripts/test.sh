#!/usr/bin/env bash
# Installs what is missing, builds and runs the tests: `scripts/test.sh` (Release) or
# `scripts/test.sh sanitize` (address and undefined-behaviour sanitizers) or `scripts/test.sh tsan`
# (ThreadSanitizer, on the enumeration, the library and the suite: the code that starts threads).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

preset=${1:-release}
scripts/install-deps.sh "${build_packages[@]}" "${test_packages[@]}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" --output-on-failure
