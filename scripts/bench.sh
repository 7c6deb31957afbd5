#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs the headless benchmark suite; arguments go
# to the suite (Google Benchmark's flags, e.g. --benchmark_out=results.json).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

scripts/install-deps.sh "${build_packages[@]}"
cmake --preset release >/dev/null
cmake --build --preset release --target combobench-bench
exec build/release/bench/combobench-bench "$@"
