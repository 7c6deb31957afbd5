/*
 * Writes all six-of-33 tuples in ascending order, each packed into a 64-bit word. Most stores
 * write eight bytes for a six-byte record; the two extra land in the next record, which is written
 * afterwards, so the order must stay ascending. The record with f = 33 gets exactly six bytes,
 * which keeps the list's last store inside the list.
 */
#include "combobench/strategies/SpillStoreTuples.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace combobench {

static_assert(std::endian::native == std::endian::little, "records are packed little-endian");

void SpillStoreTuples(TCombinationList& list) {
  std::uint8_t* record = list.front().data();
  for (std::uint8_t a = 1; a <= 28; ++a)
    for (std::uint8_t b = a + 1; b <= 29; ++b)
      for (std::uint8_t c = b + 1; c <= 30; ++c)
        for (std::uint8_t d = c + 1; d <= 31; ++d) {
          const std::uint64_t head = a | b << 8 | c << 16 | std::uint64_t(d) << 24;
          for (std::uint8_t e = d + 1; e <= 32; ++e) {
            // For 1, 2, 3, 4, 5 this is 0x060504030201, f starting at e + 1. At e = 32 the loop
            // below is empty and f is already 33.
            std::uint64_t bytes = head | std::uint64_t(e) << 32 | std::uint64_t(e + 1) << 40;
            for (std::uint8_t f = e + 1; f < 33; ++f) {
              std::memcpy(record, &bytes, 8);
              record += sizeof(TCombination);
              bytes += std::uint64_t{1} << 40;  // the next f
            }
            // f = 33: as two stores from registers, not a six-byte copy through memory.
            const auto low = std::uint32_t(bytes);
            const auto high = std::uint16_t(bytes >> 32);
            std::memcpy(record, &low, sizeof low);
            std::memcpy(record + sizeof low, &high, sizeof high);
            record += sizeof(TCombination);
          }
        }
}

}  // namespace combobench
