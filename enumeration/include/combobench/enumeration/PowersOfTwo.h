#pragma once

#include <array>
#include <cstdint>

namespace combobench {

// Entry k is 2 to the power k.
inline constexpr std::array<std::uint64_t, 64> PowersOfTwo = [] {
  std::array<std::uint64_t, 64> table{};
  for (unsigned k = 0; k < table.size(); ++k) table[k] = std::uint64_t{1} << k;
  return table;
}();

}  // namespace combobench
