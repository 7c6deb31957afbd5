#pragma once

#include <vector>

#include "combobench/bench/Entry.h"

namespace combobench::bench {

// Registers each entry with Google Benchmark, in the default time unit (--benchmark_time_unit),
// in real time, with the median absolute deviation among its aggregates; each is timed by Time,
// so that a wrong output is reported as an error and never timed.
void RegisterSuite(const std::vector<SuiteEntry>& entries);

}  // namespace combobench::bench
