#pragma once

#include <span>
#include <string>
#include <vector>

#include "combobench/common/VectorPath.h"
#include "combobench/strategies/Strategies.h"

namespace combobench::bench {

// How the suite registers one strategy, given the paths it runs (Options::Paths): once per path
// that both run, named "<name>/<path>", where it has several; once, named "<name>", on the widest
// such path where it has one path or is a yardstick (widest_only); not at all where there is none.
struct SuiteRun {
  std::string name;
  VectorPath path;
  friend bool operator==(const SuiteRun&, const SuiteRun&) = default;
};
std::vector<SuiteRun> SuiteRuns(const Strategy& strategy, std::span<const VectorPath> paths);

}  // namespace combobench::bench
