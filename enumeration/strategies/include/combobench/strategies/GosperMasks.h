#pragma once

#include "combobench/enumeration/Combination.h"

namespace combobench {

// The ascending mask list by Gosper's hack: each six-bit mask's successor computed from it with
// the textbook bit trick (lowest set bit, a carry and a division).
void GosperMasks(TDataList& list);

}  // namespace combobench
