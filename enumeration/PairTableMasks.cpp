#include "enumeration/PairTableMasks.h"

#include <array>
#include <cstddef>

#include "enumeration/VectorTarget.h"

namespace combobench {
namespace {

constexpr int PairCount = 496;  // C(32, 2): pairs below bit 32
constexpr int Overread = 4;     // a vector load past the last pair reads zeros

// Every two-bit mask in ascending order: the pairs below bit b are the first C(b, 2).
alignas(64) constexpr auto Pairs = [] {
  std::array<std::uint64_t, PairCount + Overread> pairs{};
  int k = 0;
  for (int high = 1; high < 32; ++high)
    for (int low = 0; low < high; ++low)
      pairs[k++] = std::uint64_t{1} << low | std::uint64_t{1} << high;
  return pairs;
}();

constexpr bool Before(int x6, int x5, MaskSplit split) {
  return x6 < split.x6 || (x6 == split.x6 && x5 < split.x5);
}

// The loop nest over the four highest bits; `write(out, prefix, count, limit)` writes one run.
template <class Writer>
COMBOBENCH_FORCE_INLINE void FillRange(TDataList& list, MaskSplit from, MaskSplit to,
                                       Writer write) {
  std::uint64_t* out = list.data() + MaskIndex(from.x6, from.x5);
  const std::uint64_t* limit = list.data() + MaskIndex(to.x6, to.x5);
  for (int x6 = from.x6; x6 <= to.x6; ++x6)
    for (int x5 = x6 == from.x6 ? from.x5 : 4; x5 < x6; ++x5) {
      if (!Before(x6, x5, to)) return;
      const std::uint64_t high = std::uint64_t{1} << x6 | std::uint64_t{1} << x5;
      for (int x4 = 3; x4 < x5; ++x4)
        for (int x3 = 2; x3 < x4; ++x3) {
          const std::uint64_t prefix = high | std::uint64_t{1} << x4 | std::uint64_t{1} << x3;
          const auto count = static_cast<std::size_t>(x3 * (x3 - 1) / 2);  // C(x3, 2)
          write(out, prefix, count, limit);
          out += count;
        }
    }
}

void FillPortable(TDataList& list, MaskSplit from, MaskSplit to) {
  FillRange(list, from, to,
            [](std::uint64_t* out, std::uint64_t prefix, std::size_t count, const std::uint64_t*) {
              for (std::size_t k = 0; k < count; ++k) out[k] = prefix | Pairs[k];
            });
}

#if COMBOBENCH_HAS_AVX2
COMBOBENCH_TARGET_AVX2 void FillAvx2(TDataList& list, MaskSplit from, MaskSplit to) {
  FillRange(
      list, from, to,
      [](std::uint64_t* out, std::uint64_t prefix, std::size_t count,
         const std::uint64_t* limit) COMBOBENCH_TARGET_AVX2 {
        const __m256i high = _mm256_set1_epi64x(static_cast<long long>(prefix));
        const auto store = [&](std::size_t k) COMBOBENCH_TARGET_AVX2 {
          const __m256i pairs = _mm256_load_si256(reinterpret_cast<const __m256i*>(&Pairs[k]));
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_or_si256(high, pairs));
        };
        std::size_t k = 0;
        for (; k + 4 <= count; k += 4) store(k);
        if (k == count) return;
        // The last block spills into the next run's entries, which that run overwrites;
        // only at the end of the range are the last entries stored one by one.
        if (out + k + 4 <= limit) {
          store(k);
        } else {
          for (; k < count; ++k) out[k] = prefix | Pairs[k];
        }
      });
}
#endif

}  // namespace

void PairTableMaskRange(TDataList& list, MaskSplit from, MaskSplit to, VectorPath path) {
  RequireSupported(path);
#if COMBOBENCH_HAS_AVX2
  if (path == VectorPath::Avx2) return FillAvx2(list, from, to);
#endif
  FillPortable(list, from, to);
}

void PairTableMasks(TDataList& list, VectorPath path) {
  PairTableMaskRange(list, MaskBegin, MaskEnd, path);
}

}  // namespace combobench
