#include "combobench/enumeration/MaskEnumerator.h"

#include "combobench/enumeration/PowersOfTwo.h"

namespace combobench {

// Each level's mask starts as a copy of the enclosing level's, with its own element and all
// smaller ones at their lowest bits; adding PowersOfTwo[t] carries the element from bit t to t+1.
// A write cursor stands for the write index: the same entries in the same order, without a
// sign extension per store.
void EnumAllValues(TDataList& DA) {
  std::uint64_t* out = DA.data();
  *out++ = 63;
  std::uint64_t V6 = 63;
  for (std::int32_t t6 = 5; t6 <= 31; ++t6) {
    V6 += PowersOfTwo[t6];
    *out++ = V6;
    std::uint64_t V5 = V6;
    for (std::uint64_t t5 = 4; t5 < std::uint64_t(t6); ++t5) {
      V5 += PowersOfTwo[t5];
      *out++ = V5;
      std::uint64_t V4 = V5;
      for (std::uint64_t t4 = 3; t4 < t5; ++t4) {
        V4 += PowersOfTwo[t4];
        *out++ = V4;
        std::uint64_t V3 = V4;
        for (std::uint64_t t3 = 2; t3 < t4; ++t3) {
          V3 += PowersOfTwo[t3];
          *out++ = V3;
          std::uint64_t V2 = V3;
          for (std::uint64_t t2 = 1; t2 < t3; ++t2) {
            V2 += PowersOfTwo[t2];
            *out++ = V2;
            std::uint64_t V1 = V2;
            for (std::uint64_t t1 = 0; t1 < t2; ++t1) {
              V1 += PowersOfTwo[t1];
              *out++ = V1;
            }
          }
        }
      }
    }
  }
}

}  // namespace combobench
