#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "combobench/bench/Entry.h"
#include "combobench/bench/Options.h"

namespace combobench::bench {

// Says `sentence` on standard error as the suite's one line; returns the exit status 1.
int Fail(const std::string& sentence);

// Prints --help on standard output: HelpText, then Google Benchmark's flags.
void PrintHelp();

// The suite's run, with `options` from ParseOptions (--help aside): opens --benchmark_out and
// --combobench_summary_out (not when only listing names), then builds the entries with `build`,
// runs Google Benchmark on them with the summary and writes both files whole or not at all.
// Returns the exit status: 0 when every selected benchmark was measured; 1 with one sentence on
// standard error when an output cannot be written, memory runs out, nothing was measured, or an
// entry failed its check. Replaces whatever benchmarks were registered before.
// `context` (where and how it runs: machine, build, commit) goes into the result file's context
// and the summary's.
int RunSuite(const Options& options, const std::function<std::vector<SuiteEntry>()>& build,
             const std::vector<std::pair<std::string, std::string>>& context = {});

}  // namespace combobench::bench
