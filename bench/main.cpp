#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "combobench/bench/Catalogue.h"
#include "combobench/bench/Curve.h"
#include "combobench/bench/MachineContext.h"
#include "combobench/bench/Options.h"
#include "combobench/bench/SpaceEntries.h"
#include "combobench/bench/Suite.h"
#include "combobench/platform/Machine.h"
#include "combobench/platform/Terminal.h"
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

// The default benchmarks, or one sentence saying how much memory their lists needed.
std::vector<combobench::bench::SuiteEntry> DefaultEntries(
    const std::vector<combobench::VectorPath>& paths) {
  using namespace combobench;
  try {
    return bench::SuiteEntries(paths);
  } catch (const std::bad_alloc&) {
    // The mask and tuple lists the strategies write, and the three references.
    const std::size_t bytes = 3 * sizeof(TDataList) + 2 * sizeof(TCombinationList);
    throw std::runtime_error(
        "out of memory for the lists of the default benchmarks and their "
        "references (about " +
        std::to_string(bytes / 1'000'000) + " MB).");
  }
}

// `status`, or a failure where standard output did not take all that was written to it (a full
// disk): a run whose table or JSON was lost must not end as if it were kept.
int Flushed(int status) {
  std::cout.flush();
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && std::cout) return status;
  return combobench::bench::Fail("could not write all of its output to standard output.");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace combobench;
  // Before any file is opened, which would otherwise take a closed stream's number.
  OpenClosedStandardStreams();
  // Every flag and setting is read and checked here, before anything is allocated or opened.
  const auto parsed = bench::ParseOptions(
      {argv, argv + argc}, [](const char* name) -> const char* { return std::getenv(name); });
  if (const auto* problem = std::get_if<std::string>(&parsed)) return bench::Fail(*problem);
  const bench::Options& options = std::get<bench::Options>(parsed);
  if (options.help) {
    bench::PrintHelp();
    return Flushed(0);
  }
  // Before any list is allocated: the library's spaces whose lists do not fit in the memory
  // there is keep only the rows that need none, and that is said.
  const bench::SpaceFit spaces =
      bench::FitSpaces(options.spaces, bench::FilterSelects(options.filter), AvailableMemory());
  if (!spaces.notice.empty()) std::cerr << "combobench-bench: " << spaces.notice << "\n";
  // The cost curve over k: the pairs that do not fit in the memory available are left out, and
  // said, before anything is allocated.
  bench::CurveFit fit;
  if (!options.curve_k.empty()) {
    fit = bench::FitCurve(bench::CurveOverKPairs(options.curve_k),
                          bench::FilterSelects(options.filter), AvailableMemory());
    if (!fit.notice.empty()) std::cerr << "combobench-bench: " << fit.notice << "\n";
  }
  try {
    // Where and how it runs, for the result file and the summary alike.
    auto context = bench::MachineContext(ReadMachine());
    context.emplace_back("combobench_build_type", COMBOBENCH_BUILD_TYPE);
    context.emplace_back("combobench_build_flags", COMBOBENCH_BUILD_FLAGS);
    context.emplace_back("combobench_commit", COMBOBENCH_COMMIT);
    // The library's calls on the one path the spaces' rows run on, which the context names; the
    // cost curves run on one path too.
    const bench::LibraryCalls library = bench::Library(options.Paths().back());
    const std::vector<VectorPath> used = !options.spaces.empty() ? std::vector{library.path}
                                         : options.curve || !options.curve_k.empty()
                                             ? std::vector{options.Paths().back()}
                                             : options.Paths();
    std::string paths;
    for (VectorPath path : used) paths += (paths.empty() ? "" : ", ") + std::string(Name(path));
    context.emplace_back("combobench_vector_paths", paths);
    context.emplace_back("combobench_thread_priority", RaisePriority());
    // What the visits of the spaces without lists pass.
    std::string visits;
    for (const bench::SpaceSize& space : spaces.listless) {
      const combinations::Range range = bench::ListlessVisitRange(space);
      (visits += visits.empty() ? "" : ", ") += bench::SpaceName(space);
      ((visits += ": ") += std::to_string(range.count)) += " from " + std::to_string(range.first);
    }
    if (!visits.empty()) context.emplace_back("combobench_visited_ranks", visits);
    // For the chart: its panels, and what it lacks.
    if (!options.curve_k.empty()) {
      context.emplace_back("combobench_curve_k", bench::CurvePanelsText(options.curve_k));
      std::string skipped;
      for (const bench::SpaceSize& pair : fit.skipped)
        // Piece by piece: GCC 12 warns falsely (-Wrestrict) on "," + a string.
        (skipped += skipped.empty() ? "" : ",") += bench::SpaceName(pair);
      if (!skipped.empty()) context.emplace_back("combobench_curve_skipped", skipped);
    }
    const int status = bench::RunSuite(
        options,
        [&options, &fit, &library, &spaces] {
          // A listing needs the names alone: the lists of the curves and of large spaces take
          // gigabytes and seconds to build.
          const bench::Build build =
              options.list_tests ? bench::Build::NamesOnly : bench::Build::Runnable;
          const auto selected = bench::FilterSelects(options.filter);
          if (options.curve)
            return bench::CurveEntries(options.Paths().back(), selected,
                                       {std::begin(bench::CurveBits), std::end(bench::CurveBits)},
                                       build);
          if (!options.curve_k.empty())
            return bench::CurveOverKEntries(fit.kept, selected, library, build);
          if (!options.spaces.empty())
            return bench::SpaceEntries(options.spaces, selected, library, spaces.listless,
                                       bench::ListlessVisitRanks, build);
          return DefaultEntries(options.Paths());
        },
        context);
    benchmark::Shutdown();
    return Flushed(status);
  } catch (const std::exception& error) {
    // Whatever else goes wrong, say it: one sentence, never an abort.
    return bench::Fail(std::string(error.what()) + ".");
  }
}
