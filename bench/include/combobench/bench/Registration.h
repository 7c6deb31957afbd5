#pragma once

#include <optional>
#include <vector>

#include "combobench/bench/Entry.h"

namespace combobench::bench {

// Registers each entry with Google Benchmark, in the default time unit (--benchmark_time_unit),
// in real time, with the median absolute deviation among its aggregates; each is timed by Time,
// so that a wrong output is reported as an error and never timed. An entry of one thread is
// checked and timed on CPU `pinned` where one is given (the calling thread is kept there while
// it runs); the others wherever the scheduler puts their threads.
void RegisterSuite(const std::vector<SuiteEntry>& entries,
                   std::optional<int> pinned = std::nullopt);

}  // namespace combobench::bench
