#pragma once

#include <cstdint>

#include "combobench/enumeration/Combination.h"

namespace combobench {

// Every combination as six ascending bytes, in lexicographic order; written by EnumAllTuples only.
// Kept with external linkage so that its stores stay observable to the optimiser.
// Cache-line aligned, so that timings do not depend on where the linker put it.
alignas(64) extern TCombinationList Combinations;

// Fills Combinations afresh and returns the number of records written, always CombinationCount.
std::int32_t EnumAllTuples();

}  // namespace combobench
