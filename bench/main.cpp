#include <benchmark/benchmark.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "combobench/bench/Arguments.h"
#include "combobench/bench/Curve.h"
#include "combobench/bench/MachineContext.h"
#include "combobench/bench/Suite.h"
#include "combobench/bench/Workloads.h"
#include "combobench/platform/Thread.h"

namespace {

std::string RaisePriority() {
  using combobench::TThread;
  try {
    TThread::CurrentThread().SetPriority(combobench::TThreadPriority::tpTimeCritical);
    return TThread::CurrentThread().ObtainedPriority();
  } catch (const combobench::EThreadError& error) {
    // Best effort, as the window's runs: measure anyway, and say so in the context.
    return std::string("unchanged: ") + error.what();
  }
}

}  // namespace

int main(int argc, char** argv) try {
  using namespace combobench;
  for (const auto& [key, value] : bench::MachineContext()) benchmark::AddCustomContext(key, value);
  benchmark::AddCustomContext("combobench_build_type", COMBOBENCH_BUILD_TYPE);
  benchmark::AddCustomContext("combobench_build_flags", COMBOBENCH_BUILD_FLAGS);
  benchmark::AddCustomContext("combobench_commit", COMBOBENCH_COMMIT);
  std::string paths;
  for (VectorPath path : bench::SuitePaths()) {
    if (!paths.empty()) paths += ", ";
    paths += Name(path);
  }
  benchmark::AddCustomContext("combobench_vector_paths", paths);
  benchmark::AddCustomContext("combobench_thread_priority", RaisePriority());
  const std::vector<std::string> args(argv, argv + argc);
  const bool curve =
      bench::IsTrueSetting(bench::FlagValue(args, "combobench_curve").value_or("false").c_str());
  const int status = bench::RunSuite(
      args, curve
                ? bench::CurveEntries(
                      bench::SuitePaths().back(),
                      bench::FilterSelects(bench::FlagValue(args, "benchmark_filter").value_or("")))
                : bench::SuiteEntries());
  benchmark::Shutdown();
  return status;
} catch (const std::exception& error) {
  // A setting the suite cannot work with, say: one sentence, never an abort.
  std::cerr << "combobench-bench: " << error.what() << ".\n";
  return 1;
}
