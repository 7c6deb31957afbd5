#!/usr/bin/env bash
# Compares two result files of the suite (written with --benchmark_out=FILE
# --benchmark_out_format=json): two machines, or before and after a change. In Markdown on
# standard output: per benchmark, Google Benchmark's own compare.py (old and new time, the
# change, and a Mann-Whitney U test of whether it is significant); per list, each ratio to
# memset side by side, with its uncertainty. Installs what it needs where missing.
set -euo pipefail
[[ $# -eq 2 ]] || { echo "usage: scripts/compare.sh OLD.json NEW.json" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
(
  cd "$root"
  source scripts/packages.sh
  scripts/install-deps.sh "${compare_packages[@]}"
) >&2

echo "## Time per benchmark (Google Benchmark's compare.py)"
echo
echo '```'
/usr/bin/python3 /usr/share/benchmark/compare.py --no-color -a benchmarks "$1" "$2"
echo '```'
echo
/usr/bin/python3 "$root/bench/compare_ratios.py" "$1" "$2"
