#pragma once

#include <span>
#include <variant>
#include <vector>

#include "combobench/common/HelperThread.h"
#include "combobench/common/VectorPath.h"
#include "combobench/enumeration/Combination.h"

namespace combobench {

// What a strategy may use besides its list: the vector path (ignored without vector variants)
// and a helper thread (used by two-thread strategies only).
struct StrategyContext {
  VectorPath path;
  HelperThread& helper;
};

// Fills the whole list afresh.
template <class List>
using StrategyFill = void (*)(List& list, const StrategyContext& context);

// A faster way to write one of the window's lists, identical to it bit for bit.
struct Strategy {
  // The suite's "<list>/<name>[/<path>]": one list's strategies have names of their own.
  const char* name;
  std::variant<StrategyFill<TDataList>, StrategyFill<TCombinationList>> fill;
  // The vector paths it has code for, Portable first; where there are several, it is tested on
  // every path the processor runs, and registered once per path, named after it.
  std::span<const VectorPath> paths;
  int threads;  // that write the list: 1, 2 with the helper, or the library's kept threads
  // A yardstick rather than a contender: registered once, unnamed, on the widest of its paths
  // that the suite runs, so that its name stays the same from machine to machine.
  bool widest_only = false;
};

// The paths of `strategy` that the processor runs.
std::vector<VectorPath> RunnablePaths(const Strategy& strategy);

// Every strategy, in the order the suite lists them. Adding one is a file of its own and a row
// in the table of Strategies.cpp.
std::span<const Strategy> Strategies();

}  // namespace combobench
