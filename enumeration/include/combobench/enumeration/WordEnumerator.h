#pragma once

#include <cstdint>

#include "combobench/enumeration/Combination.h"
#include "combobench/enumeration/GuardedList.h"

namespace combobench {

// One word per combination, in the tuple enumerator's order; written by EnumAllWords only.
// Kept with external linkage so that its stores stay observable to the optimiser.
// Cache-line aligned, so that timings do not depend on where the linker put it, and between
// guards, so that a checker sees a store outside it.
extern GuardedList<TDataList> GuardedWordList;
extern TDataList& WordList;  // GuardedWordList.list

// Stores one 64-bit word per combination through an advancing cursor, the scratch byte 0
// widened (so every word is 0), and returns the number of words written, always CombinationCount.
std::int32_t EnumAllWords();

}  // namespace combobench
