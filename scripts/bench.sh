#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs the headless benchmark suite; arguments go
# to the suite (Google Benchmark's flags and the suite's own: combobench-bench --help). Standard
# output carries only what the suite prints there (its table, or JSON/CSV when asked); building
# goes to standard error. Relative paths are taken from where you run it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(
  cd "$root"
  source scripts/packages.sh
  scripts/install-deps.sh "${build_packages[@]}"
  cmake --preset release >/dev/null
  cmake --build --preset release --target combobench-bench
) >&2
exec "$root/build/release/bench/combobench-bench" "$@"
