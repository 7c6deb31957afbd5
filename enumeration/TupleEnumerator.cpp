#include "combobench/enumeration/TupleEnumerator.h"

#include <bit>
#include <cstring>

namespace combobench {

static_assert(std::endian::native == std::endian::little, "records are packed little-endian");

constinit GuardedList<TCombinationList> GuardedCombinations{};
constinit TCombinationList& Combinations = GuardedCombinations.list;

std::int32_t EnumAllTuples() {
  // Limits[k] is the largest number position k (1 to 6) of an ascending combination can hold.
  std::uint8_t Limits[7] = {};
  for (int k = 1; k <= 6; ++k) Limits[k] = std::uint8_t(27 + k);

  // Each record goes out as one 8-byte store whose last two bytes spill into the next record of
  // the same run, which the next store overwrites; the run's last record, peeled off the loop,
  // is stored as exactly six bytes, so nothing is ever written past a run's end.
  std::uint8_t* record = Combinations.front().data();
  for (std::uint8_t a = 1; a <= Limits[1]; ++a)
    for (std::uint8_t b = a + 1; b <= Limits[2]; ++b)
      for (std::uint8_t c = b + 1; c <= Limits[3]; ++c)
        for (std::uint8_t d = c + 1; d <= Limits[4]; ++d) {
          const std::uint64_t head = a | b << 8 | c << 16 | std::uint64_t(d) << 24;
          for (std::uint8_t e = d + 1; e <= Limits[5]; ++e) {
            std::uint64_t bytes = head | std::uint64_t(e) << 32 | std::uint64_t(e + 1) << 40;
            for (std::uint8_t f = e + 1; f < Limits[6]; ++f) {
              std::memcpy(record, &bytes, 8);
              record += sizeof(TCombination);
              bytes += std::uint64_t{1} << 40;  // the next f
            }
            // f = Limits[6]: as two stores from registers, not a six-byte copy through memory.
            const auto low = std::uint32_t(bytes);
            const auto high = std::uint16_t(bytes >> 32);
            std::memcpy(record, &low, sizeof low);
            std::memcpy(record + sizeof low, &high, sizeof high);
            record += sizeof(TCombination);
          }
        }
  return static_cast<std::int32_t>((record - Combinations.front().data()) / sizeof(TCombination));
}

}  // namespace combobench
