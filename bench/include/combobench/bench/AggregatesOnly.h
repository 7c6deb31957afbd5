#pragma once

#include <benchmark/benchmark.h>

#include <vector>

namespace combobench::bench {

// Of one report of Google Benchmark's, what a reporter that was asked for the aggregates alone
// is passed: the aggregates, or the repetitions where no aggregates follow (fewer than two ran
// without error), as Google Benchmark's own choice would; and every failed repetition, which that
// choice drops beside the aggregates of the others. Google Benchmark is asked for every run, so
// that the suite sees each failure.
std::vector<benchmark::BenchmarkReporter::Run> AggregatesOnly(
    const std::vector<benchmark::BenchmarkReporter::Run>& runs);

}  // namespace combobench::bench
