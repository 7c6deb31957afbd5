"""Compares two result files of combobench-bench by what Google Benchmark's compare.py leaves
out: per list, each benchmark's time as a ratio to the memset of the same bytes in the same run,
old and new side by side, with the uncertainty of each. Ratios compare across machines where
absolute times do not. Markdown on standard output.

Usage: compare_ratios.py OLD.json NEW.json
"""

import json
import math
import statistics
import sys

UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(path):
    """(context, {benchmark: (bytes, [ns per pass of each repetition])}) of one result file."""
    with open(path, encoding="utf-8") as file:
        data = json.load(file)
    runs = {}
    for run in data.get("benchmarks", []):
        if run.get("run_type") != "iteration" or run.get("error_occurred"):
            continue
        name = run["run_name"].removesuffix("/real_time")
        bytes_per_pass = int(run.get("bytes_per_pass", 0))
        times = runs.setdefault(name, (bytes_per_pass, []))[1]
        times.append(run["real_time"] * UNITS[run.get("time_unit", "ns")])
    return data.get("context", {}), runs


def median_and_error(times):
    """The median and its standard error, as the suite's summary computes it: 1.2533 sigma /
    sqrt(n), sigma taken robustly as 1.4826 times the median absolute deviation. No error from
    one repetition."""
    median = statistics.median(times)
    if len(times) < 2:
        return median, None
    mad = statistics.median(abs(t - median) for t in times)
    return median, 1.2533 * 1.4826 * mad / math.sqrt(len(times))


def ratios(runs):
    """{benchmark: (ratio to the same-size memset, its uncertainty or None)}."""
    baselines = {b: median_and_error(t) for name, (b, t) in runs.items() if name.startswith("memset/")}
    result = {}
    for name, (bytes_per_pass, times) in runs.items():
        if name.startswith("memset/") or bytes_per_pass not in baselines:
            continue
        (ours, our_error), (theirs, their_error) = median_and_error(times), baselines[bytes_per_pass]
        ratio = ours / theirs
        error = None
        if our_error is not None and their_error is not None:
            error = ratio * math.hypot(our_error / ours, their_error / theirs)
        result[name] = (ratio, error)
    return result


def show(ratio):
    if ratio is None:
        return "-"
    value, error = ratio
    return f"{value:.2f}x" + (f" ± {error:.2f}" if error is not None else "")


def machine(context):
    return ", ".join(
        context.get(key, "unknown")
        for key in ("combobench_cpu_model", "combobench_commit", "date")
    )


def main(old_path, new_path):
    old_context, old_runs = load(old_path)
    new_context, new_runs = load(new_path)
    old, new = ratios(old_runs), ratios(new_runs)
    print("## Ratio to memset of the same bytes, per list\n")
    print(f"- old: `{old_path}` ({machine(old_context)})")
    print(f"- new: `{new_path}` ({machine(new_context)})\n")
    names = list(dict.fromkeys(list(old) + list(new)))
    for lst in dict.fromkeys(name.split("/")[0] for name in names):
        print(f"### {lst}\n")
        print("| benchmark | old vs memset | new vs memset | change |")
        print("|---|---:|---:|---:|")
        for name in sorted((n for n in names if n.split("/")[0] == lst),
                           key=lambda n: new.get(n, old.get(n))[0]):
            a, b = old.get(name), new.get(name)
            change = "-"
            if a and b:
                change = f"{(b[0] / a[0] - 1) * 100:+.1f} %"
                if a[1] is not None and b[1] is not None:
                    spread = abs(b[0] / a[0]) * math.hypot(a[1] / a[0], b[1] / b[0]) * 100
                    change += f" ± {spread:.1f}"
            print(f"| `{name}` | {show(a)} | {show(b)} | {change} |")
        print()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    main(sys.argv[1], sys.argv[2])
