#!/usr/bin/env bash
# Draws the suite's results as a chart: scripts/chart.sh [--from RESULTS.json] [--out CHART.png]
# [suite flags...]. Without --from it runs the suite first (the flags go to it) and keeps its
# JSON beside the chart; the chart goes to --out, by default build/results/strategies.png, never
# over a file of the repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
from="" out="$root/build/results/strategies.png"
while [[ $# -gt 0 ]]; do
  case $1 in
    --from) from=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) break ;;
  esac
done
(
  cd "$root"
  source scripts/packages.sh
  scripts/install-deps.sh "${chart_packages[@]}"
) >&2
mkdir -p "$(dirname "$out")"
if [[ -z "$from" ]]; then
  from="${out%.png}.json"
  "$root/scripts/bench.sh" --benchmark_out="$from" --benchmark_out_format=json "$@"
fi
# Debian's own Python, where python3-matplotlib is installed.
/usr/bin/python3 "$root/bench/plot_summary.py" "$from" "$out"
