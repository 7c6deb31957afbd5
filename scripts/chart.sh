#!/usr/bin/env bash
# Runs the benchmark suite and draws docs/strategies.png from its JSON; arguments go to the suite.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
scripts/install-deps.sh "${chart_packages[@]}"
mkdir -p build/results
scripts/bench.sh --benchmark_out=build/results/suite.json --benchmark_out_format=json "$@"
# Debian's own Python, where python3-matplotlib is installed.
/usr/bin/python3 bench/plot_summary.py build/results/suite.json docs/strategies.png
