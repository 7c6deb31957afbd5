#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/SummaryReporter.h"
#include "bench/Workloads.h"
#include "platform/Thread.h"

namespace {

// What a careful measurement wants by default; the command line comes after and overrides.
char repetitions[] = "--benchmark_repetitions=10";
char interleaving[] = "--benchmark_enable_random_interleaving=true";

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

int main(int argc, char** argv) {
  using namespace combobench::bench;
  std::vector<char*> args = {argv[0], repetitions, interleaving};
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  benchmark::AddCustomContext("combobench_build_type", COMBOBENCH_BUILD_TYPE);
  benchmark::AddCustomContext("combobench_thread_priority", RaisePriority());

  const std::vector<SuiteEntry> entries = SuiteEntries();
  RegisterSuite(entries);
  std::vector<SummaryInput> inputs;
  for (const SuiteEntry& entry : entries)
    inputs.push_back({entry.name, entry.bytes, entry.baseline});

  SummaryReporter reporter(
      std::unique_ptr<benchmark::BenchmarkReporter>(benchmark::CreateDefaultDisplayReporter()),
      std::move(inputs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.AnyErrors() ? 1 : 0;
}
