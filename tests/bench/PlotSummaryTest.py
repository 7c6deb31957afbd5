"""The chart's grouping of the cost curve over k: a panel per k the run asked for, each with the
fills of its pairs and the yardsticks of their bytes. Run with the folder of plot_summary.py as
the first argument."""

import contextlib
import io
import json
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, sys.argv.pop(1))
import plot_summary  # noqa: E402

YARDSTICKS = ["memset", "store", "store_all"]


def run(name, ns, size):
    return {"run_name": f"{name}/real_time", "run_type": "iteration", "real_time": ns,
            "time_unit": "ns", "bytes_per_pass": size}


# 6 of 16: 8008 masks (64064 bytes) and tuples of six (48048); 8 of 16: 12870 masks and tuples
# of eight, both 102960 bytes; 8 of 17: 24310 (194480 bytes); 9 of 18: 48620 (388960 and 437580).
PAIRS = {(6, 16): (64064, 48048), (8, 16): (102960, 102960), (8, 17): (194480, 194480),
         (9, 18): (388960, 437580)}


def fixture():
    """A run with three repetitions of every fill (medians 0.5 and 0.25 ns per 8 bytes, one thread
    and all), a yardstick of each size (0.0625, 0.125 and 0.1875) and a row of no panel; figures
    that binary fractions hold exactly."""
    benchmarks = []
    for (k, n), (masks, tuples) in PAIRS.items():
        for kind, size in (("masks", masks), ("tuples", tuples)):
            for row, per8 in (("Fill", 0.25), ("FillAll", 0.125)):
                for factor in (1.0, 9.0, 2.0):
                    benchmarks.append(run(f"{kind}{k}of{n}/{row}", per8 * factor * size / 8, size))
    for size in sorted({s for sizes in PAIRS.values() for s in sizes}):
        for i, name in enumerate(YARDSTICKS):
            benchmarks.append(run(f"{name}/{size}", 0.0625 * (i + 1) * size / 8, size))
    benchmarks.append(run("masks6of16/Visit", 1e6, 64064))
    return {"context": {"combobench_yardsticks": ",".join(YARDSTICKS),
                        "combobench_curve_k": "8,n/2,6"},
            "benchmarks": benchmarks}


def repetitions(data):
    runs = {}
    for entry in data["benchmarks"]:
        name = entry["run_name"].removesuffix("/real_time")
        runs.setdefault(name, (entry["bytes_per_pass"], []))[1].append(entry["real_time"])
    return runs


class CurvePanels(unittest.TestCase):
    def panels(self, context):
        return plot_summary.curve_panels(repetitions(fixture()), context, YARDSTICKS)

    def test_a_panel_per_k_in_the_runs_order_n_over_2_taking_its_pairs_from_every_k(self):
        panels = self.panels(fixture()["context"])
        self.assertEqual([k for k, _ in panels], [8, "n/2", 6])
        by_k = dict(panels)
        # 8 of 16 stands in the panel of 8 and in that of n/2; 9 of 18 only in n/2's.
        self.assertEqual(by_k[8]["masks, one thread"], [(102960, 0.5), (194480, 0.5)])
        self.assertEqual(by_k["n/2"]["tuples, all CPUs"], [(102960, 0.25), (437580, 0.25)])
        self.assertEqual(by_k[6]["masks, all CPUs"], [(64064, 0.25)])
        self.assertEqual(by_k[6]["tuples, one thread"], [(48048, 0.5)])
        self.assertEqual(set(by_k[6]), set(plot_summary.OVER_K_LINES.values()) | set(YARDSTICKS))

    def test_the_yardsticks_of_a_panel_are_those_of_its_lists_bytes(self):
        by_k = dict(self.panels(fixture()["context"]))
        self.assertEqual([size for size, _ in by_k[6]["store"]], [48048, 64064])
        self.assertEqual([size for size, _ in by_k["n/2"]["memset"]],
                         [102960, 388960, 437580])
        self.assertEqual(by_k[8]["store_all"], [(102960, 0.1875), (194480, 0.1875)])

    def test_without_the_context_a_panel_per_k_of_the_rows(self):
        self.assertEqual([k for k, _ in self.panels({})], [6, 8, 9])

    def test_a_panel_the_run_has_no_rows_for_is_left_out(self):
        self.assertEqual([k for k, _ in self.panels({"combobench_curve_k": "3,6"})], [6])

    def test_the_chart_is_drawn_from_a_result_file(self):
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "curve-k.json"
            path.write_text(json.dumps(fixture()))
            png = pathlib.Path(folder) / "curve-k.png"
            said = io.StringIO()
            with contextlib.redirect_stdout(said):
                plot_summary.draw(path, png)
            self.assertGreater(png.stat().st_size, 10000)
            self.assertEqual(said.getvalue(),
                             f"wrote {png}: the cost curve over k for k = 8, n/2 and 6\n")

    def test_a_row_with_a_failed_repetition_is_left_out_and_said(self):
        data = fixture()
        data["benchmarks"][1]["error_occurred"] = True  # masks6of16/Fill's second
        self.assertNotIn("masks6of16/Fill", plot_summary.result_file.repetitions(data))
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "curve-k.json"
            path.write_text(json.dumps(data))
            png = pathlib.Path(folder) / "curve-k.png"
            said = io.StringIO()
            with contextlib.redirect_stdout(said):
                plot_summary.draw(path, png)
            self.assertTrue(said.getvalue().startswith(
                "left out, a repetition failed: masks6of16/Fill\n"), said.getvalue())


if __name__ == "__main__":
    unittest.main(verbosity=2)
