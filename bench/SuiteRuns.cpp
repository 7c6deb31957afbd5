/*
 * Turns a strategy into named runs, one per requested path it can run, or just one.
 */
#include "combobench/bench/SuiteRuns.h"

#include <algorithm>

namespace combobench::bench {

std::vector<SuiteRun> SuiteRuns(const Strategy& strategy, std::span<const VectorPath> paths) {
  std::vector<SuiteRun> runs;
  const bool named = strategy.paths.size() > 1 && !strategy.widest_only;
  for (VectorPath path : RunnablePaths(strategy))
    if (std::ranges::count(paths, path))
      runs.push_back({named ? std::string(strategy.name) + "/" + Name(path) : strategy.name, path});
  // The last match in RunnablePaths order survives, under the strategy's plain name.
  if (!named && runs.size() > 1) runs.erase(runs.begin(), runs.end() - 1);
  return runs;
}

}  // namespace combobench::bench
