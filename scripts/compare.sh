#!/usr/bin/env bash
# Compares two result files of the suite; --help says how. Installed, it is combobench-compare and
# finds its helpers in share/combobench.
set -euo pipefail
prog=$(basename "$0")
self=$(readlink -f "$0")
root=$(cd "$(dirname "$self")/.." && pwd)
[[ -d "$root/share/combobench" ]] && root="$root/share/combobench"

usage() {
  cat <<EOF
usage: $prog [--full] OLD.json NEW.json

Compares two result files of combobench-bench, written with --benchmark_out=FILE
--benchmark_out_format=json: before and after a change, or two machines. Markdown on standard
output, one row per benchmark the two files share:

  old us/pass, new us/pass   median time of one pass over the list
  change                     new median over old median, minus one
  p                          two-sided Mann-Whitney U test over the repetitions, as Google
                             Benchmark's compare.py computes it
  verdict                    faster or slower where p < 0.05, else within noise (or too few
                             repetitions, with fewer than two a side)
  vs memset, old -> new      the time over the median memset of the same bytes in the same run:
                             across two machines compare these, not the times

Run both sides with 9 or more repetitions (the suite's default is 10); with fewer the test can
rarely tell a change from noise. By chance alone about one unchanged benchmark in twenty is
called faster or slower.

  --full      then Google Benchmark's compare.py (mean, median, stddev, cv, mad and the U test
              of each benchmark) and, per list, each ratio to memset with its uncertainty
  -h, --help  this text

A missing, empty or malformed file, or two files with no benchmark in common, end it with one
sentence on standard error and status 1. It installs what it needs where missing (Debian's
python3-scipy and libbenchmark-tools).
EOF
}

full=()
files=()
while [[ $# -gt 0 ]]; do
  case $1 in
    -h | --help) usage; exit 0 ;;
    --full) full=(--full); shift ;;
    --) shift; files+=("$@"); break ;;
    -?*) echo "$prog: $1 is not an option (try $prog --help)." >&2; exit 2 ;;
    *) files+=("$1"); shift ;;
  esac
done
if [[ ${#files[@]} -ne 2 ]]; then
  echo "$prog: give two result files, as in $prog OLD.json NEW.json (try $prog --help)." >&2
  exit 2
fi
(
  cd "$root"
  source scripts/packages.sh
  scripts/install-deps.sh "${compare_packages[@]}"
) >&2

# Debian's own Python, where python3-scipy is installed; -B writes no bytecode beside us.
exec /usr/bin/python3 -B "$root/bench/compare_runs.py" --prog "$prog" "${full[@]}" -- "${files[@]}"
