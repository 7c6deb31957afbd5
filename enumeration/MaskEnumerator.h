#pragma once

#include <cstdint>
#include <string_view>

#include "enumeration/Combination.h"

namespace combobench {

// Writes the mask of every combination (bits 0 to 32 stand for the numbers 1 to 33) into every
// entry of DA, in ascending order. Each mask is an earlier one plus one power of two; the list's
// previous contents do not matter.
void EnumAllValues(TDataList& DA);

// The timed run of the mask enumerator.
inline constexpr std::int32_t MaskRepetitions = 1000;
inline constexpr double MaskDivisor = 1000.0;
inline constexpr std::string_view MaskMessageFormat = "1000 Times，Average Time:%f ms";

}  // namespace combobench
