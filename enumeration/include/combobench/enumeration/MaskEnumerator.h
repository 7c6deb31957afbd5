#pragma once

#include <cstdint>

#include "combobench/enumeration/Combination.h"

namespace combobench {

// Writes the mask of every combination (bits 0 to 32 stand for the numbers 1 to 33) into every
// entry of DA, in ascending order. Each mask is an earlier one plus one power of two; the list's
// previous contents do not matter.
void EnumAllValues(TDataList& DA);

}  // namespace combobench
