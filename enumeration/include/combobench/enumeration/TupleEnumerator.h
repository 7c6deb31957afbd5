#pragma once

#include <cstdint>

#include "combobench/enumeration/Combination.h"
#include "combobench/enumeration/GuardedList.h"

namespace combobench {

// Every combination as six ascending bytes, in lexicographic order; written by EnumAllTuples only.
// Kept with external linkage so that its stores stay observable to the optimiser.
// Cache-line aligned, so that timings do not depend on where the linker put it, and between
// guards, so that a checker sees a store outside it.
extern GuardedList<TCombinationList> GuardedCombinations;
extern TCombinationList& Combinations;  // GuardedCombinations.list

// Fills Combinations afresh and returns the number of records written, always CombinationCount.
std::int32_t EnumAllTuples();

}  // namespace combobench
