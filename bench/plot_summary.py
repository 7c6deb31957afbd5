#!/usr/bin/env python3
"""Draws the suite's summary from its Google Benchmark JSON: ns per combination per strategy,
one panel per list kind, with the memset of the same byte count drawn across."""

import argparse
import json
import pathlib

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

COMBINATIONS = 1_107_568
UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
# Which memset holds each list kind: masks and words are 8 bytes per combination, tuples 6.
BASELINE = {"masks": "memset/8860544", "words": "memset/8860544", "tuples": "memset/6645408"}


def medians(report):
    """Median real time per pass in ns, by benchmark name; single runs stand in for medians."""
    result, singles = {}, {}
    for run in report["benchmarks"]:
        if run.get("error_occurred"):
            continue
        name = run["run_name"].removesuffix("/real_time")
        ns = run["real_time"] * UNIT_NS[run["time_unit"]]
        if run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                result[name] = ns
        else:
            singles.setdefault(name, ns)
    return {**singles, **result}


def cpu_name():
    try:
        for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown CPU"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("json", type=pathlib.Path, help="the suite's --benchmark_out file")
    parser.add_argument("png", type=pathlib.Path, help="where to write the chart")
    parser.add_argument("--cpu", default=cpu_name(), help="processor named in the title")
    args = parser.parse_args()

    report = json.loads(args.json.read_text())
    times = medians(report)
    kinds = [k for k in ("masks", "tuples", "words") if any(n.startswith(k + "/") for n in times)]
    if not kinds:
        raise SystemExit(f"{args.json}: no benchmark of the suite in it")

    heights = [sum(n.startswith(k + "/") for n in times) for k in kinds]
    figure, axes = plt.subplots(len(kinds), 1, figsize=(9, 1.2 + 0.45 * sum(heights) + len(kinds)),
                                gridspec_kw={"height_ratios": heights}, squeeze=False)
    for axis, kind in zip(axes[:, 0], kinds):
        rows = sorted((ns / COMBINATIONS, n.split("/", 1)[1]) for n, ns in times.items()
                      if n.startswith(kind + "/"))
        values = [v for v, _ in rows]
        bars = axis.barh([label for _, label in rows], values, color="#4c72b0")
        axis.bar_label(bars, labels=[f"{v:.3f}" for v in values], padding=3, fontsize=8)
        axis.invert_yaxis()
        axis.set_xscale("log")
        axis.set_title(f"{kind} ({'6' if kind == 'tuples' else '8'} bytes per combination)",
                       fontsize=10, loc="left")
        lowest = min(values)
        if BASELINE[kind] in times:
            limit = times[BASELINE[kind]] / COMBINATIONS
            axis.axvline(limit, color="#c44e52", linestyle="--",
                         label=f"{BASELINE[kind]}: {limit:.3f}")
            axis.legend(loc="lower right", fontsize=8)
            lowest = min(lowest, limit)
        axis.set_xlim(lowest * 0.7, max(values) * 1.6)
    axes[-1, 0].set_xlabel("ns per combination, median (log scale; lower is faster)")
    context = report.get("context", {})
    figure.suptitle(f"combobench strategies on {args.cpu}, {context.get('num_cpus', '?')} CPUs, "
                    f"{context.get('combobench_build_type', '?')} build", fontsize=11)
    figure.tight_layout()
    figure.savefig(args.png, dpi=110)
    print(f"wrote {args.png}")


if __name__ == "__main__":
    main()
