#include "combobench/strategies/PairTable.h"

#include <array>
#include <cstddef>

#include "VectorTarget.h"

namespace combobench {
namespace {

constexpr auto PairCount = Binomial(32, 2);  // pairs below bit 32
constexpr int Overread = 8;                  // a 512-bit load past the last pair reads zeros

// Every two-bit mask in ascending order: the pairs below bit b are the first C(b, 2).
alignas(64) constexpr auto Pairs = [] {
  std::array<std::uint64_t, PairCount + Overread> pairs{};
  int k = 0;
  for (int high = 1; high < 32; ++high)
    for (int low = 0; low < high; ++low)
      pairs[k++] = std::uint64_t{1} << low | std::uint64_t{1} << high;
  return pairs;
}();

using Traits = ListTraits<TDataList>;

// The loop nest over the four highest bits; `write(out, prefix, count, limit)` writes one run.
template <class Writer>
COMBOBENCH_FORCE_INLINE void FillRange(TDataList& list, Split from, Split to, Writer write) {
  std::uint64_t* out = list.data() + Traits::Index(from);
  const std::uint64_t* limit = list.data() + Traits::Index(to);
  for (int x6 = from.outer; x6 <= to.outer; ++x6)
    for (int x5 = x6 == from.outer ? from.inner : 4; x5 < x6; ++x5) {
      if (Split{x6, x5} >= to) return;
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

void FillPortable(TDataList& list, Split from, Split to) {
  FillRange(list, from, to,
            [](std::uint64_t* out, std::uint64_t prefix, std::size_t count, const std::uint64_t*) {
              for (std::size_t k = 0; k < count; ++k) out[k] = prefix | Pairs[k];
            });
}

#if COMBOBENCH_HAS_X86_VECTORS
COMBOBENCH_TARGET_AVX2 void FillAvx2(TDataList& list, Split from, Split to) {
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

COMBOBENCH_TARGET_AVX512 void FillAvx512(TDataList& list, Split from, Split to) {
  FillRange(list, from, to,
            [](std::uint64_t* out, std::uint64_t prefix, std::size_t count,
               const std::uint64_t* limit) COMBOBENCH_TARGET_AVX512 {
              const __m512i high = _mm512_set1_epi64(static_cast<long long>(prefix));
              std::size_t k = 0;
              for (; k + 8 <= count; k += 8)
                _mm512_storeu_si512(out + k, _mm512_or_si512(high, _mm512_load_si512(&Pairs[k])));
              if (k == count) return;
              // The run's tail: a whole block where it may spill into the next run (which
              // overwrites it), a masked store of exactly the rest at the end of the range.
              const __m512i last = _mm512_or_si512(high, _mm512_load_si512(&Pairs[k]));
              if (out + k + 8 <= limit) {
                _mm512_storeu_si512(out + k, last);
              } else {
                const auto rest = static_cast<__mmask8>((1u << (count - k)) - 1);
                _mm512_mask_storeu_epi64(out + k, rest, last);
              }
            });
}
#endif

}  // namespace

void PairTableRange(TDataList& list, Split from, Split to, VectorPath path) {
  const Variants<TDataList&, Split, Split> variants = {
      &FillPortable, COMBOBENCH_X86_ONLY(&FillAvx2), COMBOBENCH_X86_ONLY(&FillAvx512)};
  Dispatch(path, variants, list, from, to);
}

}  // namespace combobench
