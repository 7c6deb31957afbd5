#pragma once

#include "combobench/enumeration/Combination.h"

namespace combobench::bench {

// What the enumerators must produce, computed once by means independent of them.
// Every combination as ascending bytes, lexicographic, stepped like an odometer.
const TCombinationList& ReferenceTuples();
// The masks of the reference tuples in ascending order.
const TDataList& ReferenceMasks();
// The word list: one zero word per combination.
const TDataList& ReferenceWords();

}  // namespace combobench::bench
