#pragma once

#include <vector>

#include "combobench/bench/Entry.h"
#include "combobench/common/VectorPath.h"

namespace combobench::bench {

// The three workloads of the window, on the same functions and lists; every faster strategy of
// the strategy table for the same mask and tuple lists (once per path of `paths` where it has
// vector variants); and each yardstick over the words' and the tuples' lists. Names are
// "<list>/<strategy>[/<path>]" and "<yardstick>/<bytes>".
std::vector<SuiteEntry> SuiteEntries(const std::vector<VectorPath>& paths = SupportedPaths());

}  // namespace combobench::bench
