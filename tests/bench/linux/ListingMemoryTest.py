"""--benchmark_list_tests names the benchmarks of the largest runs without building their lists:
the cost curves' and 7 of 52's take 1.4 to 5.4 GB. Run with the suite's program as the first
argument."""

import resource
import subprocess
import sys
import unittest

PROGRAM = sys.argv.pop(1)
# The program alone, its default lists (40 MB) and a sanitizer's runtime; far below any list.
MOST_KILOBYTES = 300_000


class ListingMemoryTest(unittest.TestCase):
    def test_each_listing_stays_small(self):
        for flags, some_row in [(["--combobench_curve_k"], "masks3of64/FillAll"),
                                (["--combobench_curve"], "masks56/"),
                                (["--combobench_nk=52:7"], "tuples7of52/Fill")]:
            with self.subTest(flags=flags):
                listed = subprocess.run([PROGRAM, *flags, "--benchmark_list_tests"],
                                        capture_output=True, text=True, check=False)
                self.assertEqual(listed.returncode, 0, listed.stderr)
                self.assertIn(some_row, listed.stdout)
                # The largest of the children so far: each listing is checked as it ends.
                peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
                self.assertLess(peak, MOST_KILOBYTES, f"{peak} KB at its peak")


if __name__ == "__main__":
    unittest.main()
