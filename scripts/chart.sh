#!/usr/bin/env bash
# Draws the suite's results as a chart; --help says how. Installed, it is combobench-chart, finds
# its helper in share/combobench and runs the installed combobench-bench.
set -euo pipefail
prog=$(basename "$0")
self=$(readlink -f "$0")
root=$(cd "$(dirname "$self")/.." && pwd)
if [[ -d "$root/share/combobench" ]]; then
  root="$root/share/combobench"
  suite=("$(dirname "$self")/combobench-bench")
  out="strategies.png"
  where="strategies.png, here"
else
  suite=("$root/scripts/bench.sh")
  out="$root/build/results/strategies.png"
  where="build/results/strategies.png in the source tree"
fi

usage() {
  cat <<EOF
usage: $prog [--from RESULTS.json] [--out CHART.png] [SUITE FLAGS...]

Draws a result file of combobench-bench. From a default run: one panel per list, each benchmark's
time over the median memset of the same bytes in the same run (a bar for the median, a point per
repetition). From a run with --combobench_curve=true: ns per combination against list size,
log-log, the caches marked and the list sizes the file holds named. From a run with
--combobench_curve_k: a panel per k, ns per 8 bytes written against list size, log-log, the
library's fills beside memset and the store loops of the same bytes. The title names the
machine, build and commit of the file.

  --from FILE  draw this file, written with --benchmark_out=FILE --benchmark_out_format=json;
               without it the suite runs first, with the SUITE FLAGS given (see
               combobench-bench --help), and its result file is kept beside the chart,
               CHART.json, replacing any file of that name
  --out FILE   where the chart goes, .png (or .svg, .pdf); by default $where
  -h, --help   this text

A missing, empty or malformed file ends it with one sentence on standard error and status 1. It
installs what it needs where missing (Debian's python3-matplotlib).
EOF
}

from=""
while [[ $# -gt 0 ]]; do
  case $1 in
    -h | --help) usage; exit 0 ;;
    --from | --out)
      if [[ $# -lt 2 || -z "$2" || "$2" == -* ]]; then
        echo "$prog: $1 needs a file name, as in $1 FILE (try $prog --help)." >&2
        exit 2
      fi
      [[ $1 == --from ]] && from=$2 || out=$2
      shift 2 ;;
    --from=* | --out=*)
      if [[ -z "${1#*=}" ]]; then
        echo "$prog: ${1%%=*} needs a file name, as in ${1%%=*} FILE (try $prog --help)." >&2
        exit 2
      fi
      [[ $1 == --from=* ]] && from=${1#*=} || out=${1#*=}
      shift ;;
    *) break ;;
  esac
done
case $out in
  *.png | *.svg | *.pdf) ;;
  *) echo "$prog: $out is not a .png, .svg or .pdf file name." >&2; exit 2 ;;
esac
if [[ -n "$from" && $# -gt 0 ]]; then
  echo "$prog: $1 would go to the suite, which does not run with --from (try $prog --help)." >&2
  exit 2
fi
# The suite's result file is the one the chart draws: named here, kept beside the chart.
for arg in "$@"; do
  case $arg in
    --benchmark_out | --benchmark_out=* | --benchmark_out_format | --benchmark_out_format=*)
      echo "$prog: $arg would go to the suite, whose result file the chart names (it is kept beside the chart)." >&2
      exit 2 ;;
  esac
done
(
  cd "$root"
  source scripts/packages.sh
  scripts/install-deps.sh "${chart_packages[@]}"
) >&2
if [[ -z "$from" ]]; then
  # The suite's result file goes beside the chart.
  mkdir -p "$(dirname "$out")"
  from="${out%.*}.json"
  "${suite[@]}" --benchmark_out="$from" --benchmark_out_format=json "$@"
fi
# Debian's own Python, where python3-matplotlib is installed; -B writes no bytecode beside us.
exec /usr/bin/python3 -B "$root/bench/plot_summary.py" --prog "$prog" -- "$from" "$out"
