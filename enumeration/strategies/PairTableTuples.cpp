/*
 * Fills a range of the tuple list by fixing a combination's first four numbers and taking the last
 * two from one precomputed table of records. PairTableRange picks a fill for the vector path, and
 * each fill runs the same loop nest with its own writer. Runs lie end to end, so the output cursor
 * only moves forward.
 */
#include "combobench/strategies/PairTable.h"

#include <array>
#include <cstddef>

#include "TupleTable.h"

namespace combobench {
namespace {

using namespace tuple_table;

constexpr auto PairCount = Binomial(33, 2);

// Records (0, 0, 0, 0, e, f) for every e < f in 1..33, in lexicographic order.
alignas(64) constexpr auto Tails = [] {
  // Zero-initialised because the first four bytes of each record must stay 0: OR with the head
  // then yields the head itself.
  std::array<std::uint8_t, PairCount * 6 + Overread> tails{};
  int k = 0;
  for (int e = 1; e <= 32; ++e)
    for (int f = e + 1; f <= 33; ++f, ++k) {
      tails[k * 6 + 4] = std::uint8_t(e);
      tails[k * 6 + 5] = std::uint8_t(f);
    }
  return tails;
}();

// Index of the first pair whose first number is e.
constexpr int PairStart(int e) { return (e - 1) * 33 - (e - 1) * e / 2; }

using Traits = ListTraits<TCombinationList>;

template <class Writer>
COMBOBENCH_FORCE_INLINE void FillRange(TCombinationList& list, Split from, Split to, Writer write) {
  std::uint8_t* const begin = list.front().data();
  std::uint8_t* out = begin + 6 * Traits::Index(from);
  const std::uint8_t* limit = begin + 6 * Traits::Index(to);
  for (int a = from.outer; a <= to.outer && a <= 28; ++a)
    for (int b = a == from.outer ? from.inner : a + 1; b <= 29; ++b) {
      if (Split{a, b} >= to) return;
      for (int c = b + 1; c <= 30; ++c)
        for (int d = c + 1; d <= 31; ++d) {
          const std::uint32_t head = std::uint32_t(a) | std::uint32_t(b) << 8 |
                                     std::uint32_t(c) << 16 | std::uint32_t(d) << 24;
          const auto size = static_cast<std::size_t>(3 * (33 - d) * (32 - d));  // 6 C(33 - d, 2)
          // The pairs above d start at first number d + 1 and reach to the table's last record:
          // for d = 29, PairStart(30) is 522, and the 6 pairs left of 528 make 36 bytes.
          write(out, &Tails[6 * PairStart(d + 1)], head, size, limit);
          out += size;
        }
    }
}

void FillPortable(TCombinationList& list, Split from, Split to) {
  FillRange(list, from, to, WritePortable<4>);
}

#if COMBOBENCH_HAS_X86_VECTORS
COMBOBENCH_TARGET_AVX2 void FillAvx2(TCombinationList& list, Split from, Split to) {
  FillRange(list, from, to, WriteAvx2<4>);
}

COMBOBENCH_TARGET_AVX512 void FillAvx512(TCombinationList& list, Split from, Split to) {
  FillRange(list, from, to, WriteAvx512<4>);
}
#endif

}  // namespace

void PairTableRange(TCombinationList& list, Split from, Split to, VectorPath path) {
  const Variants<TCombinationList&, Split, Split> variants = {
      &FillPortable, COMBOBENCH_X86_ONLY(&FillAvx2), COMBOBENCH_X86_ONLY(&FillAvx512)};
  Dispatch(path, variants, list, from, to);
}

}  // namespace combobench
