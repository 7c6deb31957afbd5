#pragma once

#include <functional>
#include <string>

#include "combobench/bench/Entry.h"
#include "combobench/common/VectorPath.h"
#include "combobench/strategies/Strategies.h"

namespace combobench::bench {

// A strategy writing the suite's list of its kind (SuiteList), named "masks/<name>" or
// "tuples/<name>"; defined for TDataList and TCombinationList.
template <class List>
SuiteEntry StrategyEntry(const std::string& name, std::function<void(List&)> fill, int threads = 1);

// A row of the strategy table on `path`, named `name`, with the suite's helper thread.
SuiteEntry TableEntry(const Strategy& strategy, const std::string& name, VectorPath path);

}  // namespace combobench::bench
