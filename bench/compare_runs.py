"""Compares two result files of combobench-bench, in Markdown on standard output. First one row
per benchmark in both files: old and new median time per pass, the change, the p-value of a
two-sided Mann-Whitney U test over the repetitions (as Google Benchmark's compare.py computes
it), a verdict (faster or slower where p < 0.05, else within noise) and the time as a ratio to
the first yardstick of the same bytes in the same run (memset, as the file's context names it),
old and new, which compares across machines where times do not. With --full, then Google Benchmark's compare.py and, per list, each ratio with its
uncertainty. A bad file ends it with one sentence on standard error and status 1.

Usage: compare_runs.py [--full] [--prog NAME] OLD.json NEW.json
"""

import argparse
import math
import os
import re
import statistics
import subprocess
import sys
import textwrap

from scipy.stats import mannwhitneyu

import result_file

COMPARE_PY = "/usr/share/benchmark/compare.py"
ALPHA = 0.05
# Below this many repetitions per side compare.py calls the U test unreliable.
ENOUGH_REPETITIONS = 9


def median_and_error(times):
    """The median and its standard error, as the suite's summary computes it: 1.2533 sigma /
    sqrt(n), sigma taken robustly as 1.4826 times the median absolute deviation. No error from
    one repetition."""
    median = statistics.median(times)
    if len(times) < 2:
        return median, None
    mad = statistics.median(abs(t - median) for t in times)
    return median, 1.2533 * 1.4826 * mad / math.sqrt(len(times))


def ratios(runs, yardstick):
    """{benchmark: (ratio to the same-size `yardstick`, its uncertainty or None)}."""
    baselines = {b: median_and_error(t) for name, (b, t) in runs.items()
                 if result_file.is_yardstick(name, [yardstick])}
    result = {}
    for name, (bytes_per_pass, times) in runs.items():
        if result_file.is_yardstick(name, [yardstick]) or bytes_per_pass not in baselines:
            continue
        (ours, our_error), (theirs, their_error) = median_and_error(times), baselines[bytes_per_pass]
        ratio = ours / theirs
        error = None
        if our_error is not None and their_error is not None:
            error = ratio * math.hypot(our_error / ours, their_error / theirs)
        result[name] = (ratio, error)
    return result


def u_test(old, new):
    """The two-sided Mann-Whitney U p-value of two lists of times, as compare.py computes it, or
    None with fewer than two repetitions on a side."""
    if min(len(old), len(new)) < 2:
        return None
    p = mannwhitneyu(old, new, alternative="two-sided").pvalue
    return None if math.isnan(p) else float(p)


def order(name, yardsticks):
    """Lists first, the yardsticks after them; numbers by value (masks16 before masks20)."""
    return (result_file.is_yardstick(name, yardsticks),
            [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", name)])


def say(text):
    print(textwrap.fill(text, 100))


def verdict(p, change):
    if p is None:
        return "too few repetitions"
    if p >= ALPHA or change == 0:
        return "within noise"
    return "faster" if change < 0 else "slower"


def microseconds(ns):
    us = ns / 1e3
    return f"{us:,.0f}" if us >= 100 else f"{us:.1f}" if us >= 10 else f"{us:.2f}"


def table(header, rows, right):
    """A Markdown table padded into columns, so that it also reads on a terminal; the columns
    whose index is in `right` are aligned right."""
    widths = [max(len(str(row[i])) for row in [header] + rows) for i in range(len(header))]

    def line(cells):
        return "| " + " | ".join(str(c).rjust(w) if i in right else str(c).ljust(w)
                                 for i, (c, w) in enumerate(zip(cells, widths))) + " |"

    rule = "|" + "|".join("-" * (w + 1) + ":" if i in right else "-" * (w + 2)
                          for i, w in enumerate(widths)) + "|"
    return "\n".join([line(header), rule] + [line(row) for row in rows])


def machine(context):
    return context.get("combobench_cpu_model") or context.get("host_name") or "unknown machine"


def describe(path, context):
    return (f"`{path}` ({machine(context)}, commit {context.get('combobench_commit', 'unknown')}, "
            f"{str(context.get('date', 'undated'))[:10]})")


def summary(old_path, new_path, old_data, new_data):
    """The leading table and what to make of it."""
    old_runs, new_runs = result_file.repetitions(old_data), result_file.repetitions(new_data)
    yardsticks = result_file.yardsticks(new_data)
    for name in result_file.yardsticks(old_data):
        if name not in yardsticks:
            yardsticks.append(name)
    first = yardsticks[0]
    common = sorted((name for name in old_runs if name in new_runs),
                    key=lambda name: order(name, yardsticks))
    if not common:
        raise result_file.BadResultFile(f"{old_path} and {new_path} have no benchmark in common.")
    old_ratios, new_ratios = ratios(old_runs, first), ratios(new_runs, first)
    rows, verdicts, counts = [], {}, []
    for name in common:
        old, new = old_runs[name][1], new_runs[name][1]
        before, after = statistics.median(old), statistics.median(new)
        change = after / before - 1
        p = u_test(old, new)
        verdicts[name] = verdict(p, change)
        counts += [len(old), len(new)]
        ratio = "-"
        if name in old_ratios and name in new_ratios:
            ratio = f"{old_ratios[name][0]:.2f}x → {new_ratios[name][0]:.2f}x"
        rows.append([f"`{name}`", microseconds(before), microseconds(after),
                     f"{change * 100:+.1f} %", "-" if p is None else f"{p:.4f}", verdicts[name],
                     ratio])

    old_context, new_context = old_data.get("context", {}), new_data.get("context", {})
    print(f"## {new_path} against {old_path}\n")
    print(f"- old: {describe(old_path, old_context)}")
    print(f"- new: {describe(new_path, new_context)}\n")
    print(table(["benchmark", "old us/pass", "new us/pass", "change", "p", "verdict",
                 f"vs {first}, old → new"], rows, right={1, 2, 3, 4, 6}))
    print()
    words = ["faster", "slower", "within noise", "too few repetitions"]
    tally = [f"{list(verdicts.values()).count(w)} {w}" for w in words]
    print(", ".join(tally[:3] + [t for t in tally[3:] if not t.startswith("0 ")]) + ".")
    fewest, most = min(counts), max(counts)
    reps = f"{fewest}" if fewest == most else f"{fewest} to {most}"
    say(f"Mann-Whitney U test over the repetitions ({reps} a side), two-sided: p < {ALPHA} is "
        "called faster or slower, else within noise; by chance alone about one unchanged "
        "benchmark in twenty is called faster or slower.")
    if fewest < ENOUGH_REPETITIONS:
        say(f"With fewer than {ENOUGH_REPETITIONS} repetitions a side the test can rarely tell "
            "a change from noise: run both with --benchmark_repetitions=10 (the default).")
    moved = [n for n in common
             if result_file.is_yardstick(n, [first]) and verdicts[n] in ("faster", "slower")]
    if moved:
        say(f"{first}, which no change of the code touches, is {verdicts[moved[0]]} in the new "
            "file: the machine was not in the same state for both runs, so trust the ratios to "
            f"{first} over the times.")
    old_byte, new_byte = result_file.yardstick_byte(old_data), result_file.yardstick_byte(new_data)
    if old_byte != new_byte:
        say(f"The yardsticks wrote {old_byte} bytes in the old file and {new_byte} in the new: "
            "past the cache a machine may write lines of zeros faster than any other, so their "
            "times and every ratio to them may differ for that alone.")
    if machine(old_context) != machine(new_context):
        say(f"The files come from different machines: compare the ratios to {first}, not the "
            "times.")
    old_failed, new_failed = result_file.failed(old_data), result_file.failed(new_data)
    failed = [(n, "old") for n in old_failed if n not in old_runs] + \
             [(n, "new") for n in new_failed if n not in new_runs]
    if failed:
        say("Failed, with no time: " + ", ".join(f"`{n}` in the {side} file" for n, side in failed)
            + ".")
    alone = [n for n in old_runs if n not in new_runs and n not in new_failed] + \
            [n for n in new_runs if n not in old_runs and n not in old_failed]
    if alone:
        say(f"In one file only: {', '.join(f'`{n}`' for n in alone)}.")
    return old_runs, new_runs, first


def show(ratio):
    if ratio is None:
        return "-"
    value, error = ratio
    return f"{value:.2f}x" + (f" ± {error:.2f}" if error is not None else "")


def ratio_tables(old_runs, new_runs, yardstick):
    """Per list, each ratio to `yardstick` old and new with its uncertainty."""
    old, new = ratios(old_runs, yardstick), ratios(new_runs, yardstick)
    print(f"## Ratio to {yardstick} of the same bytes, per list\n")
    names = list(dict.fromkeys(list(old) + list(new)))
    for lst in dict.fromkeys(name.split("/")[0] for name in names):
        rows = []
        for name in sorted((n for n in names if n.split("/")[0] == lst),
                           key=lambda n: new.get(n, old.get(n))[0]):
            a, b = old.get(name), new.get(name)
            change = "-"
            if a and b:
                change = f"{(b[0] / a[0] - 1) * 100:+.1f} %"
                if a[1] is not None and b[1] is not None:
                    spread = abs(b[0] / a[0]) * math.hypot(a[1] / a[0], b[1] / b[0]) * 100
                    change += f" ± {spread:.1f}"
            rows.append([f"`{name}`", show(a), show(b), change])
        print(f"### {lst}\n")
        print(table(["benchmark", f"old vs {yardstick}", f"new vs {yardstick}", "change"], rows,
                    right={1, 2, 3}))
        print()


def full_compare(old_path, new_path):
    """Google Benchmark's compare.py on both files: every aggregate and the U test."""
    print("\n## Google Benchmark's compare.py\n\n```", flush=True)
    status = subprocess.run([sys.executable, "-B", COMPARE_PY, "--no-color", "-a", "benchmarks",
                             old_path, new_path]).returncode
    if status != 0:
        raise result_file.BadResultFile(
            f"Google Benchmark's compare.py failed with status {status}.")
    print("```\n")


def discard_output():
    """Points standard output at the null device, so that Python's flush at exit does not fail
    again on what is left in its buffer."""
    os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--full", action="store_true")
    parser.add_argument("--prog", default="compare_runs.py")
    parser.add_argument("old")
    parser.add_argument("new")
    args = parser.parse_args()
    try:
        old_data, new_data = result_file.load(args.old), result_file.load(args.new)
        old_runs, new_runs, yardstick = summary(args.old, args.new, old_data, new_data)
        if args.full:
            full_compare(args.old, args.new)
            ratio_tables(old_runs, new_runs, yardstick)
        sys.stdout.flush()
    except result_file.BadResultFile as error:
        sys.stdout.flush()
        print(f"{args.prog}: {error}", file=sys.stderr)
        sys.exit(1)
    except BrokenPipeError:
        # A reader that stopped early (| head) wants no more: end as the shell's tools do.
        discard_output()
        sys.exit(141)
    except OSError as error:
        discard_output()
        print(f"{args.prog}: could not write the comparison: {error.strerror}.", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
