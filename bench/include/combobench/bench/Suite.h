#pragma once

#include <string>
#include <vector>

#include "combobench/bench/Workloads.h"

namespace combobench::bench {

// The suite's program: `args` is the command line (program name first). Checks the flags, runs
// Google Benchmark on `entries` (after the suite's defaults: 10 repetitions in random
// interleaving) with the summary, and writes --benchmark_out whole or not at all. Returns the
// exit status: 0 when every selected benchmark was measured; 1 with one sentence on standard error
// when a flag is invalid, the output file cannot be written, nothing was measured, or an entry
// failed its check. Replaces whatever benchmarks were registered before.
int RunSuite(const std::vector<std::string>& args, const std::vector<SuiteEntry>& entries);

}  // namespace combobench::bench
