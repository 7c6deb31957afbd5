#include "combobench/enumeration/TupleEnumerator.h"

#include <cstddef>

namespace combobench {

constinit GuardedList<TCombinationList> GuardedCombinations{};
constinit TCombinationList& Combinations = GuardedCombinations.list;

std::int32_t EnumAllTuples() {
  // Limits[k] is the largest number position k (1 to 6) of an ascending combination can hold.
  std::uint8_t Limits[7] = {};
  for (int k = 1; k <= 6; ++k) Limits[k] = std::uint8_t(27 + k);

  // Six byte stores into the record's own six bytes, nothing into its neighbours: the workload
  // the window times. The suite keeps a version with wider, overlapping stores beside it.
  std::int32_t count = 0;
  for (std::uint8_t a = 1; a <= Limits[1]; ++a)
    for (std::uint8_t b = a + 1; b <= Limits[2]; ++b)
      for (std::uint8_t c = b + 1; c <= Limits[3]; ++c)
        for (std::uint8_t d = c + 1; d <= Limits[4]; ++d)
          for (std::uint8_t e = d + 1; e <= Limits[5]; ++e)
            for (std::uint8_t f = e + 1; f <= Limits[6]; ++f) {
              TCombination& record = Combinations[static_cast<std::size_t>(count)];
              record[0] = a;
              record[1] = b;
              record[2] = c;
              record[3] = d;
              record[4] = e;
              record[5] = f;
              ++count;
            }
  return count;
}

}  // namespace combobench
