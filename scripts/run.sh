#!/usr/bin/env bash
# Installs what is missing, builds in Release and opens combobench's window.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "combobench is a desktop program and this session has no graphical display (DISPLAY is not set): run the tests with scripts/test.sh, or the headless benchmark suite with scripts/bench.sh." >&2
  exit 1
fi
scripts/install-deps.sh "${build_packages[@]}" "${run_packages[@]}"
cmake --preset release >/dev/null
cmake --build --preset release --target combobench
exec build/release/app/combobench
