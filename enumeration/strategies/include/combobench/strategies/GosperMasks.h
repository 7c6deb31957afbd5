#pragma once

#include "combobench/enumeration/Combination.h"

namespace combobench {

// The ascending mask list by Gosper's hack: each six-bit mask's successor computed from it with
// the usual bit trick (lowest set bit, a carry, and a shift by the count of trailing zeros in
// place of the textbook's division).
void GosperMasks(TDataList& list);

}  // namespace combobench
