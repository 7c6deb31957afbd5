#!/usr/bin/env python3
"""Draws the suite's results from its Google Benchmark JSON. From a run of the cost curve
(--combobench_curve=true): ns per combination against list size, log-log. From a run of the
cost curve over k (--combobench_curve_k): a panel per k, ns per 8 bytes written against list
size, log-log, the library's fills beside the yardsticks of the same bytes. Otherwise (--benchmark_out with every
repetition): per list, each benchmark's time as a ratio to the first yardstick (memset) of the
same bytes in the same run, on one common log axis for every panel, so panels compare. A bar is the median of the
repetitions; the points are the repetitions themselves (each over the memset's median), so the
spread shows. The title names the machine the file was measured on."""

import argparse
import pathlib
import re
import statistics
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.backend_bases  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
import matplotlib.ticker  # noqa: E402

import result_file  # noqa: E402

CURVE = re.compile(r"^masks(\d+)/(.+)$")
# The curve over k's rows: the library's fills of one pair, "masks8of42/FillAll".
OVER_K = re.compile(r"^(masks|tuples)(\d+)of(\d+)/(Fill|FillAll)$")
OVER_K_LINES = {("masks", "Fill"): "masks, one thread", ("masks", "FillAll"): "masks, all CPUs",
                ("tuples", "Fill"): "tuples, one thread", ("tuples", "FillAll"): "tuples, all CPUs"}
HALF = "n/2"


def sizes(numbers):
    """The list sizes n a curve holds, in words: "n = 16", "n = 16 and 24",
    "n = 16, 20, ..., 56" or "n = 16, 20, 32"."""
    numbers = sorted(set(numbers))
    if len(numbers) == 1:
        return f"n = {numbers[0]}"
    if len(numbers) == 2:
        return f"n = {numbers[0]} and {numbers[1]}"
    steps = {b - a for a, b in zip(numbers, numbers[1:])}
    if len(numbers) > 3 and len(steps) == 1:
        return f"n = {numbers[0]}, {numbers[1]}, ..., {numbers[-1]}"
    return "n = " + ", ".join(map(str, numbers))


def curve(path, report, runs, png):
    """The cost curve: ns per combination against list size, log-log, one line per strategy,
    memset and the store loop dashed, the caches' sizes from the file marked; the axis names the
    list sizes the file holds, which a filter may have cut down."""
    lines = {}
    held = []
    for name, (size, values) in runs.items():
        if not size:
            continue
        match = CURVE.match(name)
        label = match.group(2) if match else name.split("/")[0]
        if match:
            held.append(int(match.group(1)))
        lines.setdefault(label, []).append((size, statistics.median(values)))
    if not held:
        raise result_file.BadResultFile(f"{path}: the cost curve's lists have no bytes_per_pass.")
    # The yardsticks count combinations as the mask lists of the same bytes do: 8 bytes each.
    figure, axis = plt.subplots(figsize=(10, 6.5))
    for label, points in sorted(lines.items()):
        points.sort()
        x = [size for size, _ in points]
        y = [median / (size / 8) for size, median in points]
        style = "--" if label in result_file.yardsticks(report) else "-"
        axis.plot(x, y, style, marker="o", markersize=3, label=label)
    for level in context_caches(report.get("context", {})):
        axis.axvline(level[1], color="#999999", linewidth=0.8, linestyle=":")
        axis.annotate(level[0], (level[1], 1), xycoords=("data", "axes fraction"),
                      xytext=(3, -12), textcoords="offset points", fontsize=8, color="#666666")
    axis.set_xscale("log")
    axis.set_yscale("log")
    axis.set_xlabel(f"list size in bytes (C(n, 6) masks of 8 bytes, {sizes(held)})")
    axis.set_ylabel("ns per combination, median of the repetitions")
    axis.grid(which="both", alpha=0.25)
    axis.legend(loc="upper left", bbox_to_anchor=(1.01, 1), fontsize=8, frameon=False)
    figure.suptitle(title(report.get("context", {})), fontsize=10)
    figure.tight_layout()
    save(figure, png, f"the cost curve for {sizes(held)}")


def panel_ks(context, ks):
    """The panels' k, in order: as the run named them in its context ("3,4,6,n/2"), else each k
    of `ks` ascending."""
    named = [word.strip() for word in context.get("combobench_curve_k", "").split(",")
             if word.strip()]
    if named:
        return [HALF if word == HALF else int(word) for word in named]
    return sorted(set(ks))


def curve_panels(runs, context, names):
    """[(panel's k, {line: [(list bytes, ns per 8 bytes written)]})], a panel per k the run
    asked for that has rows: each fill of a pair of that k (k = n/2 for "n/2"; a pair may stand in
    two panels), and each yardstick of `names` at the bytes of those fills' lists; the points of a line
    ascending in bytes, each the median of the repetitions."""
    rows, yardsticks = [], []
    for name, (size, values) in runs.items():
        if not size:
            continue
        median = statistics.median(values) / (size / 8)
        match = OVER_K.match(name)
        if match:
            kind, k, n, row = match.group(1), int(match.group(2)), int(match.group(3)), match[4]
            rows.append((k, n, OVER_K_LINES[(kind, row)], size, median))
        elif result_file.is_yardstick(name, names):
            yardsticks.append((name.split("/")[0], size, median))
    panels = []
    for panel in panel_ks(context, [k for k, _, _, _, _ in rows]):
        members = [r for r in rows if (2 * r[0] == r[1] if panel == HALF else r[0] == panel)]
        if not members:
            continue
        lines = {}
        for _, _, label, size, median in members:
            lines.setdefault(label, []).append((size, median))
        sizes = {size for _, _, _, size, _ in members}
        for label, size, median in yardsticks:
            if size in sizes:
                lines.setdefault(label, []).append((size, median))
        panels.append((panel, {label: sorted(points) for label, points in lines.items()}))
    return panels


def curve_over_k(path, report, runs, png):
    """The cost curve over k: a panel per k, ns per 8 bytes written against list bytes, log-log,
    one y axis for all so that panels compare; the library's fills solid, the yardsticks dashed,
    the caches marked."""
    context = report.get("context", {})
    names = result_file.yardsticks(report)
    panels = curve_panels(runs, context, names)
    if not panels:
        raise result_file.BadResultFile(
            f"{path}: the cost curve over k's rows have no bytes_per_pass.")
    columns = min(3, len(panels))
    rows = (len(panels) + columns - 1) // columns
    figure, axes = plt.subplots(rows, columns, sharey=True, squeeze=False,
                                figsize=(4.6 * columns + 1.5, 3.6 * rows + 1.2))
    labels = list(OVER_K_LINES.values()) + names
    colours = {label: f"C{i}" for i, label in enumerate(labels)}
    for axis, (k, lines) in zip(axes.flat, panels):
        for label in sorted(lines, key=lambda l: labels.index(l) if l in labels else len(labels)):
            x = [size for size, _ in lines[label]]
            y = [value for _, value in lines[label]]
            axis.plot(x, y, "--" if label in names else "-", marker="o", markersize=3,
                      color=colours.get(label), label=label)
        for level in context_caches(context):
            axis.axvline(level[1], color="#999999", linewidth=0.8, linestyle=":")
        axis.set_xscale("log")
        axis.set_yscale("log")
        axis.set_title(f"k = {k}", fontsize=10, loc="left")
        axis.grid(which="both", alpha=0.25)
        axis.set_xlabel("list bytes", fontsize=8)
    for axis in axes.flat[len(panels):]:
        axis.set_visible(False)
    for axis in axes[:, 0]:
        axis.set_ylabel("ns per 8 bytes written (median)", fontsize=8)
    handles = {}
    for axis in axes.flat[:len(panels)]:
        for handle, label in zip(*axis.get_legend_handles_labels()):
            handles.setdefault(label, handle)
    figure.legend(handles.values(), handles.keys(), loc="lower center", ncol=4, fontsize=8,
                  frameon=False)
    caches = ", ".join(name for name, _ in context_caches(context))
    note = f"dotted: the caches the file names ({caches})" if caches else ""
    if context.get("combobench_curve_skipped"):
        note += ("; " if note else "") + "skipped for memory: " + context["combobench_curve_skipped"]
    figure.suptitle(title(context) + (f"\n{note}" if note else ""), fontsize=9)
    figure.tight_layout(rect=(0, 0.06, 1, 1))
    shown = [str(k) for k, _ in panels]
    what = ", ".join(shown[:-1]) + " and " + shown[-1] if len(shown) > 1 else shown[0]
    save(figure, png, f"the cost curve over k for k = {what}")


def save(figure, png, what):
    try:
        # Made only now, once the file drew: a bad one leaves no folder behind.
        png.parent.mkdir(parents=True, exist_ok=True)
        figure.savefig(png, dpi=110)
    except OSError as error:
        raise result_file.BadResultFile(f"cannot write {png}: {error.strerror.lower()}.") from None
    print(f"wrote {png}: {what}")


def context_caches(context):
    """[(name, bytes)] of the caches the result file names, e.g. "L1d 48 KiB, L2 1024 KiB"."""
    caches = []
    for part in context.get("combobench_caches", "").split(","):
        words = part.split()
        if len(words) == 3 and words[2] in ("KiB", "K") and words[1].isdigit():
            caches.append((words[0], int(words[1]) * 1024))
        elif len(words) == 2 and words[1].endswith("K") and words[1][:-1].isdigit():
            caches.append((words[0], int(words[1][:-1]) * 1024))
    return [c for c in caches if not c[0].endswith("i")]


def title(context):
    machine = context.get("combobench_cpu_model") or context.get("host_name", "unknown machine")
    cpus = context.get("combobench_logical_cpus") or context.get("num_cpus", "?")
    return (f"combobench on {machine}, {cpus} logical CPUs, "
            f"{context.get('combobench_build_type', '?')} build, "
            f"commit {context.get('combobench_commit', 'unknown')}, {context.get('date', '')[:10]}")


def draw(path, png):
    """Writes the chart of the result file at `path` to `png`, the curve's or the lists'."""
    formats = matplotlib.backend_bases.FigureCanvasBase.get_supported_filetypes()
    if png.suffix[1:].lower() not in formats:
        raise result_file.BadResultFile(
            f"{png} names no image format matplotlib writes: end it with .png, .svg or .pdf.")
    report = result_file.load(path)
    runs = result_file.repetitions(report)
    if left_out := result_file.failed(report):
        print(f"left out, a repetition failed: {', '.join(left_out)}")
    if any(CURVE.match(name) for name in runs):
        return curve(path, report, runs, png)
    if any(OVER_K.match(name) for name in runs):
        return curve_over_k(path, report, runs, png)
    times = {name: values for name, (_, values) in runs.items()}
    # Each list kind is held against the first yardstick of its bytes: masks and words are 8
    # bytes per combination, tuples 6.
    first = result_file.yardsticks(report)[0]
    baseline = {}
    for name, (size, _) in runs.items():
        baseline.setdefault(name.split("/")[0], f"{first}/{size}")
    kinds = [k for k in ("masks", "tuples", "words")
             if any(n.startswith(k + "/") for n in times) and baseline[k] in times]
    if not kinds:
        raise result_file.BadResultFile(f"{path} holds no list of the suite beside its {first}.")

    heights = [sum(n.startswith(k + "/") for n in times) for k in kinds]
    lowest, highest = 1.0, 1.0
    figure, axes = plt.subplots(len(kinds), 1, sharex=True, squeeze=False,
                                figsize=(10, 1.6 + 0.42 * sum(heights) + 0.6 * len(kinds)),
                                gridspec_kw={"height_ratios": heights})
    for axis, kind in zip(axes[:, 0], kinds):
        held = statistics.median(times[baseline[kind]])
        rows = sorted(((statistics.median(t) / held, [v / held for v in t], n.split("/", 1)[1])
                       for n, t in times.items() if n.startswith(kind + "/")))
        labels = [label for _, _, label in rows]
        axis.barh(labels, [median for median, _, _ in rows], color="#4c72b0", alpha=0.55,
                  label="median of the repetitions")
        for y, (median, points, _) in enumerate(rows):
            axis.scatter(points, [y] * len(points), s=9, color="#1f2f4f", zorder=3,
                         label="one repetition" if y == 0 else None)
            # Right of the last point, so that it hides none.
            axis.annotate(f"{median:.2f}x", (max(points + [median]), y), xytext=(6, -3),
                          textcoords="offset points", fontsize=8)
        axis.axvline(1.0, color="#c44e52", linestyle="--", label=f"{baseline[kind]} (1.0x)")
        axis.invert_yaxis()
        axis.set_xscale("log")
        lowest = min([lowest, 1.0] + [min(p) for _, p, _ in rows])
        highest = max([highest, 1.0] + [max(p) for _, p, _ in rows])
        axis.set_title(f"{kind} ({'6' if kind == 'tuples' else '8'} bytes per combination)",
                       fontsize=10, loc="left")
        axis.grid(axis="x", which="both", alpha=0.25)
    # One axis for every panel, so that they compare.
    axes[-1, 0].set_xlim(lowest * 0.7, highest * 1.8)
    axes[-1, 0].set_xlabel(f"time / median time of a {first} of the same bytes, by one thread "
                           "(log scale; lower is faster)")
    axes[-1, 0].xaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(lambda x, _: f"{x:g}x"))
    handles, names = axes[0, 0].get_legend_handles_labels()
    # One legend for every panel, below the plots: clear of the data.
    figure.legend(handles, [n.replace(baseline[kinds[0]], f"{first} of the same bytes")
                            for n in names],
                  loc="lower center", ncol=3, fontsize=8, frameon=False)
    figure.suptitle(title(report.get("context", {})), fontsize=10)
    figure.tight_layout(rect=(0, 0.05, 1, 1))
    save(figure, png, f"{', '.join(kinds)} against {first}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("json", type=pathlib.Path, help="the suite's --benchmark_out file")
    parser.add_argument("png", type=pathlib.Path, help="where to write the chart")
    parser.add_argument("--prog", default="plot_summary.py", help="the name for error messages")
    args = parser.parse_args()
    try:
        draw(args.json, args.png)
    except result_file.BadResultFile as error:
        print(f"{args.prog}: {error}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
