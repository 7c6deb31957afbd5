#pragma once

#include <cstdint>
#include <span>

#include "combobench/enumeration/Combination.h"

namespace combobench {

// The ascending mask list by Gosper's hack: each six-bit mask's successor computed from it with
// the usual bit trick (lowest set bit, a carry, and a shift by the count of trailing zeros in
// place of the textbook's division).
void GosperMasks(TDataList& list);

// The first list.size() six-bit masks in ascending order, the same way.
void GosperMasks(std::span<std::uint64_t> list);

}  // namespace combobench
