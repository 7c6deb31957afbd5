#pragma once

#include <cstdint>
#include <span>

#include "combobench/common/VectorPath.h"
#include "combobench/enumeration/Combination.h"

namespace combobench {

// The ascending mask list by Gosper's hack: each six-bit mask's successor computed from it with
// the usual bit trick (lowest set bit, a carry, and a shift by the count of trailing zeros in
// place of the textbook's division). Scalar code on every path; `path` names the instruction
// set it is built for. Throws std::invalid_argument, writing nothing, where the processor cannot
// run `path`.
void GosperMasks(TDataList& list, VectorPath path);

// The first list.size() six-bit masks in ascending order, the same way.
void GosperMasks(std::span<std::uint64_t> list, VectorPath path);

}  // namespace combobench
