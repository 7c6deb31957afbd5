#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "combobench/bench/Catalogue.h"
#include "combobench/bench/Curve.h"
#include "combobench/bench/SpaceEntries.h"
#include "combobench/platform/ProcessorPin.h"

namespace combobench::bench {
namespace {

std::size_t ThreadsOfTheProcess() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// A thread started by a pass that runs pinned would stay pinned with it, and kept threads sized
// by the CPUs the pinned thread may use would count one: every one-thread pass of each kind of
// run must find its threads already started when its entries were made. Alone in its process,
// as ctest runs it, so that no earlier test has started them.
TEST(PinnedPass, NoOneThreadPassStartsAThread) {
  const auto every = [](const std::string&) { return true; };
  const std::vector<std::vector<SuiteEntry>> runs = {
      SuiteEntries(), CurveEntries(SupportedPaths().back(), every, {16}),
      SpaceEntries({{20, 10}}, every), CurveOverKEntries({{12, 5}}, every)};
  const int here = CurrentProcessor();
  for (const std::vector<SuiteEntry>& entries : runs)
    for (const SuiteEntry& entry : entries) {
      if (entry.threads != 1) continue;
      const std::size_t before = ThreadsOfTheProcess();
      {
        const ProcessorPin pin(here);
        entry.pass();
      }
      EXPECT_EQ(ThreadsOfTheProcess(), before) << entry.name;
    }
}

}  // namespace
}  // namespace combobench::bench
