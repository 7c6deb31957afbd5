#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace combobench {

// Six distinct numbers from 1 to 33: C(33, 6).
inline constexpr std::int32_t CombinationCount = 1'107'568;

// One 64-bit word per combination; a mask list or a word list.
using TDataList = std::array<std::uint64_t, CombinationCount>;

// A combination's six numbers in ascending order, six bytes with no gaps.
using TCombination = std::array<std::uint8_t, 6>;
static_assert(sizeof(TCombination) == 6 && alignof(TCombination) == 1);

// Records back to back at a stride of six bytes.
using TCombinationList = std::array<TCombination, CombinationCount>;
static_assert(sizeof(TCombinationList) == 6 * std::size_t{CombinationCount});

}  // namespace combobench
