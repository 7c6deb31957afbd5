#pragma once

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "combobench/bench/Entry.h"

namespace combobench::bench {

// One run of Google Benchmark's on `entry`. The first call checks a pass (Check) and keeps the
// verdict; a wrong pass is an error and never timed. The passes are timed in one batch, the last
// one written over poison outside the timed stretch and verified after it; then, untimed, more
// passes are each written over poison and verified, for up to a tenth of the timed stretch. A
// wrong one makes the verdict an error for this run and every later one, which times nothing.
// Sets items and bytes processed and the result file's counters ns_per_comb and bytes_per_pass.
void Time(benchmark::State& state, const SuiteEntry& entry, std::optional<std::string>& verdict);

}  // namespace combobench::bench
